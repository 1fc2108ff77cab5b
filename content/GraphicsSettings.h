#pragma once
// The graphics quality as the player meets it: the `--quality low|medium|high` option, the row of
// three choices on the settings page and the console command `call overlay on|off|toggle` (the
// frame-time overlay that F3 shows in the window).
namespace rl {
class Transform;
}

namespace redline {

// The row "GRAPHICS" on a settings panel at height `y` (the panel's centre is 0): the buttons
// "QualityLow", "QualityMedium" and "QualityHigh", the level in use lit. A press chooses that
// level and keeps it in the profile.
void AddGraphicsRow(rl::Transform* panel, float y);

void RegisterGraphicsSettings();

}  // namespace redline
