/*
 * Keeps the stored "vibrate" choice and the two icons in step, with IsOn as the single reading of
 * that choice. Start and SwitchSound give a vibration as feedback when the result is on, and
 * VibrateIfOn serves other callers without needing an instance.
 */
#include "game/shell/VibrateOnOff.h"

#include "platform/audio/vibration.h"
#include "platform/core/gameobject.h"
#include "platform/store/store.h"

namespace redline {

using rl::PlayerPrefs;
using rl::Vibration;

namespace {
bool IsOn() {
    return PlayerPrefs::GetString("vibrate") == "On";
}
}  // namespace

VibrateOnOff::VibrateOnOff() {
    Method("SwitchSound", &VibrateOnOff::SwitchSound);
}

void VibrateOnOff::Start() {
    // Runs once per profile, and stores "On" before IsOn is asked below, so a fresh profile shows
    // the on icon.
    if (PlayerPrefs::GetInt("OneTimevibrateCheck") == 0) {
        PlayerPrefs::SetString("vibrate", "On");
        PlayerPrefs::SetInt("OneTimevibrateCheck", 1);
        Vibration::Vibrate();
    }
    if (!IsOn()) {
        ShowIcon(false);
    } else {
        ShowIcon(true);
        Vibration::Vibrate();
    }
}

void VibrateOnOff::SwitchSound() {
    if (!IsOn()) {
        ShowIcon(true);
        PlayerPrefs::SetString("vibrate", "On");
        // Needs no check, since "On" has just been stored.
        Vibration::Vibrate();
    } else {
        ShowIcon(false);
        PlayerPrefs::SetString("vibrate", "Off");
    }
}

void VibrateOnOff::VibrateIfOn() {
    if (IsOn()) Vibration::Vibrate();
}

void VibrateOnOff::ShowIcon(bool on) {
    // Either icon may be unset; the other is still switched.
    if (rl::GameObject* g = onTexture.get()) g->SetActive(on);
    if (rl::GameObject* g = OffTexture.get()) g->SetActive(!on);
}

}  // namespace redline
