#pragma once
// The short sound effects: "ButtonClick", "BackClick", "CoinSound", "GearChange", "PickUp",
// "UpgradeClick", and the race's "CuePerfect", "CueGood", "CueEarly", "CueLate", "BlowUp",
// "WinSting", "LoseSting". Each plays as its own object, named after the effect, made at the main
// camera's position (the active object tagged "MainCamera", else the origin) and kept across
// scene changes, so a click that leads to a scene change is still heard; it removes itself 2 s
// later. Effects play whatever the sound setting: the master volume silences them.
#include <string_view>

namespace rl {
class GameObject;
}

namespace redline {

// The effect's object, or nullptr (and a log line) for an unknown name.
rl::GameObject* PlaySoundEffect(std::string_view name);

}  // namespace redline
