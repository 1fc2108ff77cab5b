#pragma once
// The game's first two scenes: the splash ("Splash") and the consent scene ("SignInPage").
namespace redline {

void RegisterSplashScenes();

}  // namespace redline
