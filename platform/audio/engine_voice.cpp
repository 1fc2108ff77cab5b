/*
 * Makes an engine's sound sample by sample while the game steers it. The pitch, load and limiter
 * setters store into a shared synth, made by whichever of them or Play comes first, so settings
 * given before Play are kept. Fill reads them once per buffer. The volume stays outside the synth
 * and goes to the mixer channel.
 */
#include "platform/audio/engine_voice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/device.h"
#include "platform/core/trace.h"

namespace rl {

// The tone, on the audio thread; the game's settings arrive through atomics.
struct EngineVoice::Synth : audio_device::VoiceSynth {
    std::atomic<float> pitch{40};
    std::atomic<float> load{0};
    std::atomic<bool> limiter{false};

    void Fill(std::int16_t* frames, int count) override {
        constexpr float kTau = 6.28318530718f;
        constexpr float kRate = AudioClip::kSampleRate;
        const float targetPitch = std::clamp(pitch.load(std::memory_order_relaxed), 20.0f, 2000.0f);
        const float targetLoad = std::clamp(load.load(std::memory_order_relaxed), 0.0f, 1.0f);
        const bool cut = limiter.load(std::memory_order_relaxed);
        for (int i = 0; i < count; ++i) {
            // Glide to the new pitch and load within some tens of milliseconds.
            hz_ += (targetPitch - hz_) * 0.0015f;
            // Slower than the pitch: a step of 0.0008 settles over about 1250 samples (28 ms),
            // against 667 samples (15 ms) for the pitch.
            level_ += (targetLoad - level_) * 0.0008f;
            phase_ += kTau * hz_ / kRate;
            // After two turns all four sines have done whole cycles; wrapping after one would
            // restart the half-pitch sine midway, so it would never go negative.
            if (phase_ > 2 * kTau) phase_ -= 2 * kTau;  // the rumble runs at half the pitch
            noise_ = noise_ * 1664525u + 1013904223u;
            const float white = static_cast<float>(static_cast<std::int32_t>(noise_)) / 2147483648.0f;
            rough_ += (white - rough_) * 0.08f;  // a low, breathy noise
            float s = 0.5f * std::sin(phase_) + 0.28f * std::sin(2 * phase_ + 0.4f) +
                      0.16f * std::sin(3 * phase_ + 1.1f) + 0.22f * std::sin(0.5f * phase_);
            s = s * (0.55f + 0.45f * level_) + rough_ * (0.4f + 1.6f * level_);
            // The limiter cuts the ignition some 16 times a second.
            gate_ += 16.0f / kRate;
            if (gate_ >= 1) gate_ -= 1;
            // The last 45% of each 62.5 ms cycle, about 28 ms, drops to a fifth.
            if (cut && gate_ > 0.55f) s *= 0.2f;
            // At full load s can come near 1.16 + 2.0, about 1.01 after scaling; without the clamp
            // the 16-bit conversion could overflow.
            const float out = std::clamp(0.32f * s, -1.0f, 1.0f);
            const auto v = static_cast<std::int16_t>(std::lround(out * 32767.0f));
            frames[2 * i] = v;
            frames[2 * i + 1] = v;
        }
    }

private:
    // Carried over between calls so that buffers join without a jump; only Fill touches them,
    // hence no atomics.
    float hz_ = 40, level_ = 0, phase_ = 0, rough_ = 0, gate_ = 0;
    std::uint32_t noise_ = 0x1234567u;
};

void EngineVoice::Play() {
    if (playing_) return;
    if (!synth_) synth_ = std::make_shared<Synth>();
    // Set whatever PlayVoice returns, so without a device the voice still counts as playing.
    playing_ = true;
    channel_ = audio_device::PlayVoice(synth_, volume_);
    const float effective = std::clamp(volume_, 0.0f, 1.0f) * std::clamp(AudioListener::volume(), 0.0f, 1.0f);
    Trace::Emit("sound", {{"name", name}, {"volume", static_cast<double>(effective)}});
}

void EngineVoice::Stop() {
    if (!playing_) return;
    playing_ = false;
    audio_device::HaltVoice(channel_);
    channel_ = -1;
}

void EngineVoice::SetPitch(float hz) {
    if (!synth_) synth_ = std::make_shared<Synth>();
    synth_->pitch.store(hz, std::memory_order_relaxed);
}

void EngineVoice::SetLoad(float load) {
    if (!synth_) synth_ = std::make_shared<Synth>();
    synth_->load.store(load, std::memory_order_relaxed);
}

void EngineVoice::SetLimiter(bool on) {
    if (!synth_) synth_ = std::make_shared<Synth>();
    synth_->limiter.store(on, std::memory_order_relaxed);
}

void EngineVoice::SetVolume(float v) {
    // Kept as given, unclamped; before Play it is only stored, and Play hands it over.
    volume_ = v;
    if (playing_) audio_device::SetChannelVolume(channel_, volume_);
}

}  // namespace rl
