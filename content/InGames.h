#pragma once
// The race scene "InGames": the strip, the level tracks, the car templates, the follow
// camera, the race controller and its HUD (tap-to-play page, countdown, level label, coin
// bar, progress bar, speedometer, gear gate), the AI field and the result pages.
namespace redline {

void RegisterInGames();

}  // namespace redline
