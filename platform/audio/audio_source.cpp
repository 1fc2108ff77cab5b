/*
 * Drives one device channel per source. Play starts the clip and records the channel and an end
 * time, and Stop clears both. While a channel is held, isPlaying asks the device; otherwise it
 * compares the end time with the real clock.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/audio/device.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace rl {

void AudioSource::SetVolume(float v) {
    volume_ = v;
    if (isPlaying()) audio_device::SetChannelVolume(channel_, volume_);
}

void AudioSource::Play() {
    if (!clip) return;
    Stop();
    played_ = true;
    channel_ = audio_device::Play(clip, volume_, loop);
    // -2 marks a loop without an end, which isPlaying tests before it compares times.
    endsAt_ = loop ? -2 : Time::realtimeSinceStartup() + clip->length();
    const float effective = std::clamp(volume_, 0.0f, 1.0f) * std::clamp(AudioListener::volume(), 0.0f, 1.0f);
    Trace::Emit("sound", {{"name", clip->name}, {"volume", static_cast<double>(effective)}});
}

void AudioSource::Stop() {
    if (clip && audio_device::Playing(channel_, *clip)) audio_device::Halt(channel_);
    channel_ = -1;
    endsAt_ = -1;
}

bool AudioSource::isPlaying() const {
    if (!clip) return false;
    if (channel_ >= 0) return audio_device::Playing(channel_, *clip);
    return endsAt_ == -2 || Time::realtimeSinceStartup() < endsAt_;
}

void AudioSource::Start() {
    if (playOnAwake && !played_) Play();
}

}  // namespace rl
