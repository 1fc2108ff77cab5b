#pragma once
// What the game puts into the engine: its scenes, its templates and the boot.
#include <string>

namespace redline {

// Registers every scene builder and template of the game.
void RegisterContent();
// Makes the objects that live for the whole run; they exist before any scene reads the profile.
void Boot();
// The scene that follows the boot.
std::string FirstScene();

}  // namespace redline
