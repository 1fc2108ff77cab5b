#pragma once
// The game shell's pages, built into a canvas of the game scene: the coin bar page, the settings
// page (sound and vibration toggles), the profile-name page and the pop-up message dialog; the
// "ShellDemo" scene that holds them on their own; and the console commands
// `call popup LAYOUT MESSAGE`, `call sound NAME` and `call page NAME in|out`.
#include <functional>
#include <string>

#include "platform/core/object.h"

namespace rl {
class Button;
class GameObject;
class Transform;
}  // namespace rl

namespace redline {

// All of the pages below, in drawing order (the dialog on top). Build once per game scene, after
// the HUD, so that the coin bar can take the HUD's coin pieces.
void BuildShellPages(rl::Transform* canvas);

// The dialog under `canvas`: its root "PopUp" (full screen, shrunk to scale 0 until a message is
// set) carries the PopUpManager.
rl::GameObject* BuildPopUp(rl::Transform* canvas);
// The settings page "settingspage": a shade over the screen and a panel with the buttons
// "SoundOnOff" and "VibrateOnOff", the graphics row (GraphicsSettings.h) and the close button
// "onclosesettings", which calls `close` (by default it hides the page). It is made shown: loading
// the toggles applies the stored choices, and whoever owns the page hides it once they have loaded.
// `extraRow`, when given, lays out one more row under the vibration's (a toggle of the game's, made
// with the two functions below), given the panel and the row's height.
rl::GameObject* BuildSettingsPage(rl::Transform* canvas, std::function<void()> close,
                                  std::function<void(rl::Transform* panel, float y)> extraRow = {});
// A settings row as the sound's and the vibration's: the caption BUTTONNAME + "Caption" at the
// left and the button BUTTONNAME at the right, whose two icons SettingsToggleIcons makes.
rl::Button* SettingsToggleRow(rl::Transform* panel, const std::string& caption, const std::string& buttonName,
                              float y);
void SettingsToggleIcons(rl::GameObject* button, rl::Ref<rl::GameObject>& onIcon,
                         rl::Ref<rl::GameObject>& offIcon);
// The coin bar page "currencybar": the canvas's coin pieces (CoinPanel, coinsbarflash, Coin,
// CoinRim, CoinMark, coinstext, where present) on a slide that leaves over the top edge. Shown.
rl::GameObject* BuildCurrencyBar(rl::Transform* canvas);
// The profile-name page "namenpage": a fading shade and a panel that slides in (its Animator's
// "In"), with the field "profilename" (shown by "profilenameText"), the note "nameerrortext" and the
// buttons "savename" and "ClouseProfile" (which hides the page). Off until shown.
rl::GameObject* BuildNamePage(rl::Transform* canvas);

// The "ShellDemo" scene and the console commands.
void RegisterShellPages();

}  // namespace redline
