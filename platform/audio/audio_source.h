#pragma once
// A sound on an object: plays its clip at its volume times the master volume. Playing is
// traced as `sound` {name, volume}: the clip's name and the volume it plays at (its own times
// the master volume), with or without a sound device.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace rl {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool playOnAwake = true;  // plays when it starts, unless it was played before
    bool loop = false;

    float volume() const { return volume_; }
    // Used clamped to 0..1; a playing sound follows at once.
    void SetVolume(float v);

    // From the start of the clip; without a clip nothing plays and nothing is traced.
    void Play();
    void Stop();
    // Still sounding (without a device: for the clip's length of real time).
    bool isPlaying() const;

    void Start() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    float volume_ = 1;
    bool played_ = false;
    int channel_ = -1;
    double endsAt_ = -1;  // real time, for the null device
};

}  // namespace rl
