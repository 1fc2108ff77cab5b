/*
 * Maps a slider's position to the volume of the audio source that Start finds on the same object.
 */
#include "game/shell/SoundBaseOnSlider.h"

#include "platform/audio/audio_source.h"
#include "platform/core/gameobject.h"
#include "platform/ui/slider.h"

namespace redline {

SoundBaseOnSlider::SoundBaseOnSlider() {
    Method("ChangeOfVolue", &SoundBaseOnSlider::ChangeOfVolue);
}

void SoundBaseOnSlider::Start() {
    _theAudio = gameObject().GetComponent<rl::AudioSource>();
}

void SoundBaseOnSlider::ChangeOfVolue() {
    rl::AudioSource* audio = _theAudio.get();
    rl::Slider* slider = speedSlider.get();
    // The zero test guards the division below; a value of 30 with a maximum of 120 gives volume
    // 0.25.
    if (!audio || !slider || slider->maxValue() == 0) return;
    audio->SetVolume(slider->value() / slider->maxValue());
}

}  // namespace redline
