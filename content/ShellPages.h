#pragma once
// The game shell's pages: the pop-up message dialog and the settings page (sound and vibration
// toggles), built into a canvas of the game scene; the "ShellDemo" scene that holds both on their
// own; and the console commands `call popup LAYOUT MESSAGE` and `call sound NAME`.
namespace rl {
class GameObject;
class Transform;
}  // namespace rl

namespace redline {

// The dialog under `canvas`: its root "PopUp" (full screen, shrunk to scale 0 until a message is
// set) carries the PopUpManager. Build one per game scene.
rl::GameObject* BuildPopUp(rl::Transform* canvas);
// The settings panel "Settings" in the canvas's top right corner, with the buttons "SoundOnOff"
// and "VibrateOnOff". It is shown from the start: loading the toggles applies the stored choices.
rl::GameObject* BuildSettingsPage(rl::Transform* canvas);

// The "ShellDemo" scene and the console commands.
void RegisterShellPages();

}  // namespace redline
