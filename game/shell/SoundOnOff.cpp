/*
 * Keeps three things in step: the stored "Sound" choice, the listener's master volume and the two
 * icons. Start brings volume and icons to the stored choice, and SwitchSound flips all three.
 */
#include "game/shell/SoundOnOff.h"

#include "game/shell/SoundEffects.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/store/store.h"

namespace redline {

using rl::AudioListener;
using rl::PlayerPrefs;

SoundOnOff::SoundOnOff() {
    Method("SwitchSound", &SoundOnOff::SwitchSound);
}

void SoundOnOff::Start() {
    // "OneTimeSoundCheck" makes this default apply once, so a later "Off" survives the next start.
    if (PlayerPrefs::GetInt("OneTimeSoundCheck") == 0) {
        PlayerPrefs::SetString("Sound", "On");
        PlayerPrefs::SetInt("OneTimeSoundCheck", 1);
        AudioListener::SetVolume(1);
    }
    const bool on = PlayerPrefs::GetString("Sound") == "On";
    AudioListener::SetVolume(on ? 1.0f : 0.0f);
    ShowIcon(on);
}

void SoundOnOff::SwitchSound() {
    if (PlayerPrefs::GetString("Sound") == "On") {
        AudioListener::SetVolume(0);
        ShowIcon(false);
        PlayerPrefs::SetString("Sound", "Off");
    } else {
        ShowIcon(true);
        PlayerPrefs::SetString("Sound", "On");
        // The volume goes up before the click is played; otherwise the click would start muted.
        AudioListener::SetVolume(1);
        PlaySoundEffect("ButtonClick");
    }
}

void SoundOnOff::ShowIcon(bool on) {
    if (rl::GameObject* g = onTexture.get()) g->SetActive(on);
    if (rl::GameObject* g = OffTexture.get()) g->SetActive(!on);
}

}  // namespace redline
