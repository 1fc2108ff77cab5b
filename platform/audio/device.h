#pragma once
// Inside platform/audio: what sources and the listener ask of the device. Without an open
// device every call does nothing and Play gives -1.
#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"

namespace rl::audio_device {

// The channel the clip plays on, or -1.
// The device keeps the clip as long as it keeps the clip's samples.
int Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop);
void Halt(int channel);
void SetChannelVolume(int channel, float volume);
// Whether the channel still plays this clip.
bool Playing(int channel, const AudioClip& clip);
void SetMaster(float volume);

// A voice made as it plays: Fill writes `frames` stereo 16-bit frames (left, right), on the audio
// thread while the device is locked.
class VoiceSynth {
public:
    virtual ~VoiceSynth() = default;
    virtual void Fill(std::int16_t* frames, int count) = 0;
};
// Plays the voice on a channel of its own at `volume` (times the master volume), or gives -1.
int PlayVoice(std::shared_ptr<VoiceSynth> synth, float volume);
void HaltVoice(int channel);

}  // namespace rl::audio_device
