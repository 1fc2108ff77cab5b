#pragma once
// Sound clips: mono samples in -1..1 at 44.1 kHz. The game's effect clips are synthesised from
// tones and noise when first asked for (the audio start-up asks for all of them), so no sound
// file ships with the game.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<float> samples;

    double length() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

class AudioClips {
public:
    // The effect clip of that name ("ButtonClick", "BackClick", "CoinSound", "GearChange", "PickUp",
    // "UpgradeClick"; the race's "CuePerfect", "CueGood", "CueEarly", "CueLate", "BlowUp",
    // "WinSting", "LoseSting"), made once and shared; nullptr for any other name.
    static std::shared_ptr<const AudioClip> Get(std::string_view name);
    static std::span<const std::string_view> EffectNames();
};

}  // namespace rl
