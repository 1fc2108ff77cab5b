#pragma once
// An engine's sound, made as it plays: a tone at the engine's firing pitch with its harmonics and
// a rumble under it, rougher and louder with the load, chopped while the engine bounces on its rev
// limiter. It plays through the mixer on a channel of its own (so the master volume silences it as
// it does every other sound); the game sets its pitch, load and volume each frame and it glides to
// them. Playing is traced as `sound` {name, volume} like any sound, with or without a device.
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace rl {

class EngineVoice : public Component {
public:
    std::string name = "Engine";

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }

    void SetPitch(float hz);   // the firing pitch, Hz
    void SetLoad(float load);  // 0 (coasting) .. 1 (full throttle)
    void SetLimiter(bool on);  // on the rev limiter
    void SetVolume(float v);   // 0..1, times the master volume
    float volume() const { return volume_; }

    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

    struct Synth;

private:
    std::shared_ptr<Synth> synth_;
    int channel_ = -1;
    bool playing_ = false;
    float volume_ = 0.6f;
};

}  // namespace rl
