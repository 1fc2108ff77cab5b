#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace rl {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr std::array<std::string_view, 13> kEffects{
    "ButtonClick", "BackClick", "CoinSound", "GearChange", "PickUp",   "UpgradeClick", "CuePerfect",
    "CueGood",     "CueEarly",  "CueLate",   "BlowUp",     "WinSting", "LoseSting"};

// Its own noise source: the game's random stream stays untouched by sound, so runs repeat.
class Noise {
public:
    float Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(static_cast<std::int32_t>(state_ >> 32)) / 2147483648.0f;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// Builds a clip sample by sample; the phase of the tone is carried so sweeps stay smooth.
class Synth {
public:
    explicit Synth(std::string name) { clip_.name = std::move(name); }

    // A tone gliding from f0 to f1 Hz over `seconds`, with an attack of 3 ms and a decay of
    // `decay` seconds (time constant); `noise` mixes in that share of noise.
    Synth& Tone(float f0, float f1, float seconds, float level, float decay, float noise = 0) {
        const int n = static_cast<int>(seconds * AudioClip::kSampleRate);
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / AudioClip::kSampleRate;
            const float f = f0 + (f1 - f0) * (t / seconds);
            phase_ += kTau * f / AudioClip::kSampleRate;
            if (phase_ > kTau) phase_ -= kTau;
            const float env = std::min(1.0f, t / 0.003f) * std::exp(-t / decay);
            const float s = (1 - noise) * std::sin(phase_) + noise * noise_.Next();
            clip_.samples.push_back(level * env * s);
        }
        return *this;
    }
    Synth& Silence(float seconds) {
        clip_.samples.insert(clip_.samples.end(), static_cast<std::size_t>(seconds * AudioClip::kSampleRate),
                             0.0f);
        return *this;
    }
    AudioClip Done() {
        // A short fade at the end so no clip stops with a click of its own.
        const std::size_t fade = std::min<std::size_t>(clip_.samples.size(), AudioClip::kSampleRate / 200);
        for (std::size_t i = 0; i < fade; ++i)
            clip_.samples[clip_.samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        return std::move(clip_);
    }

private:
    AudioClip clip_;
    float phase_ = 0;
    Noise noise_;
};

AudioClip Make(std::string_view name) {
    const std::string n(name);
    if (name == "ButtonClick") return Synth(n).Tone(1800, 1400, 0.06f, 0.5f, 0.012f, 0.25f).Done();
    if (name == "BackClick")
        return Synth(n).Tone(900, 900, 0.05f, 0.45f, 0.02f).Tone(600, 560, 0.07f, 0.45f, 0.025f).Done();
    if (name == "CoinSound")
        return Synth(n).Tone(988, 988, 0.08f, 0.4f, 0.2f).Tone(1319, 1319, 0.32f, 0.4f, 0.12f).Done();
    if (name == "GearChange")
        return Synth(n)
            .Tone(160, 70, 0.05f, 0.7f, 0.02f, 0.6f)
            .Silence(0.02f)
            .Tone(110, 60, 0.12f, 0.6f, 0.04f, 0.3f)
            .Done();
    if (name == "PickUp") return Synth(n).Tone(420, 1250, 0.24f, 0.4f, 0.3f).Done();
    // The shift cues: a bright double chime, a single chime, a low thud, a harsh buzz.
    if (name == "CuePerfect")
        return Synth(n).Tone(1568, 1568, 0.07f, 0.4f, 0.08f).Tone(2093, 2093, 0.16f, 0.4f, 0.1f).Done();
    if (name == "CueGood") return Synth(n).Tone(1175, 1175, 0.14f, 0.38f, 0.07f).Done();
    if (name == "CueEarly") return Synth(n).Tone(330, 220, 0.14f, 0.45f, 0.06f, 0.15f).Done();
    if (name == "CueLate") return Synth(n).Tone(180, 170, 0.2f, 0.4f, 0.08f, 0.5f).Done();
    // The engine blowing: a burst of noise that rumbles down.
    if (name == "BlowUp")
        return Synth(n).Tone(140, 40, 0.12f, 0.9f, 0.08f, 0.9f).Tone(80, 30, 0.9f, 0.7f, 0.35f, 0.8f).Done();
    if (name == "WinSting") {
        Synth s(n);
        for (float f : {523.25f, 659.25f, 783.99f}) s.Tone(f, f, 0.1f, 0.35f, 0.12f);
        return s.Tone(1046.5f, 1046.5f, 0.5f, 0.4f, 0.25f).Done();
    }
    if (name == "LoseSting")
        return Synth(n)
            .Tone(392, 392, 0.18f, 0.35f, 0.15f)
            .Tone(370, 370, 0.18f, 0.35f, 0.15f)
            .Tone(349, 330, 0.6f, 0.35f, 0.3f)
            .Done();
    // UpgradeClick: a rising major arpeggio.
    Synth s(n);
    for (float f : {523.25f, 659.25f, 783.99f, 1046.5f}) s.Tone(f, f, 0.055f, 0.35f, 0.05f);
    return s.Done();
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClips::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    if (std::find(kEffects.begin(), kEffects.end(), name) == kEffects.end()) return nullptr;
    auto clip = std::make_shared<const AudioClip>(Make(name));
    made.emplace(std::string(name), clip);
    return clip;
}

std::span<const std::string_view> AudioClips::EffectNames() {
    return kEffects;
}

}  // namespace rl
