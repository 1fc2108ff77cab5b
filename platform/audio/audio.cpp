#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/device.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/late_library.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {
namespace {

constexpr int kChannels = 16;

// SDL_mixer, loaded when the sound device opens rather than with the program: the program starts
// without its codec libraries (a good part of what the loader would otherwise map and bind before
// the first frame), and a machine without it plays in silence instead of not starting.
struct Mixer {
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_RegisterEffect) RegisterEffect = nullptr;
};

// The library's functions, loaded once per process (on the first call, from any thread); null
// with `error` set when it cannot be loaded.
const Mixer* LoadMixer(std::string& error) {
    static Mixer mixer;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = OpenLateLibrary("libSDL2_mixer-2.0.so.0", failure);
        if (!lib) return;
        std::string missing;
        auto bind = [&](auto& fn, const char* name) { BindLateFunction(lib, fn, name, missing); };
        bind(mixer.OpenAudioDevice, "Mix_OpenAudioDevice");
        bind(mixer.CloseAudio, "Mix_CloseAudio");
        bind(mixer.AllocateChannels, "Mix_AllocateChannels");
        bind(mixer.MasterVolume, "Mix_MasterVolume");
        bind(mixer.QuickLoad_RAW, "Mix_QuickLoad_RAW");
        bind(mixer.FreeChunk, "Mix_FreeChunk");
        bind(mixer.PlayChannel, "Mix_PlayChannel");
        bind(mixer.HaltChannel, "Mix_HaltChannel");
        bind(mixer.Volume, "Mix_Volume");
        bind(mixer.Playing, "Mix_Playing");
        bind(mixer.GetChunk, "Mix_GetChunk");
        bind(mixer.RegisterEffect, "Mix_RegisterEffect");
        if (!missing.empty()) {
            failure = "libSDL2_mixer-2.0.so.0 lacks " + missing;
            return;
        }
        loaded = true;
    });
    if (!loaded) error = failure;
    return loaded ? &mixer : nullptr;
}

// The loaded library: only called once the device is open, which needed it.
const Mixer& Mix() {
    std::string unused;
    return *LoadMixer(unused);
}

struct Chunk {
    std::shared_ptr<const AudioClip> clip;
    std::vector<std::int16_t> pcm;  // stereo, interleaved; the chunk points into it
    Mix_Chunk* chunk = nullptr;
};

struct Device;
void Close(Device& d);

struct Opened {
    bool mixer = false;
    std::string fallback;  // why the default device failed, when the dummy driver was used
    std::string failure;   // why not even the dummy driver opened
    std::string missing;   // why the mixer library could not be loaded
};

// The sound device and the master volume, as the run context keeps them.
struct Device {
    bool open = false;
    std::string driver;
    std::map<const AudioClip*, Chunk> chunks;
    // Synthesised voices by channel: the mixer's effect on that channel writes their samples.
    std::map<int, std::shared_ptr<audio_device::VoiceSynth>> voices;
    float master = 1;
    // With a window the device opens on a thread of its own (finding no sound server or card can
    // take a tenth of a second), so the first frame does not wait for it; until it is open sounds
    // go nowhere, as with no device.
    std::future<Opened> opening;
    ~Device() { Close(*this); }
};

Device& Dev() {
    return Context::Current().Service<Device>();
}

int MixVolume(float v) {
    if (!(v > 0)) return 0;  // also a non-number
    return static_cast<int>(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

bool OpenMixer(const Mixer& mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The format is fixed (allowed changes 0), so the synthesised samples need no conversion.
    if (mix.OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool Finish(Device& d, const Opened& o);

void Close(Device& d) {
    if (d.opening.valid()) Finish(d, d.opening.get());
    if (!d.open) return;
    Mix().HaltChannel(-1);
    d.voices.clear();
    for (auto& [clip, c] : d.chunks) Mix().FreeChunk(c.chunk);
    d.chunks.clear();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Headless, sound was all of SDL there was: let it go entirely (hints included).
    if (SDL_WasInit(0) == 0) SDL_Quit();
    d.open = false;
    d.driver.clear();
}

// Only SDL calls: this may run on the opening thread.
Opened OpenDevice(bool headless) {
    Opened o;
    const Mixer* mix = LoadMixer(o.missing);
    if (!mix) return o;
    // Headless runs must not reach a real sound card (CI has none, and a run may be one of many at
    // once): SDL's dummy driver plays everything in silence.
    if (headless) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenMixer(*mix)) {
        o.fallback = SDL_GetError();
        // Over the environment's SDL_AUDIODRIVER too, which may be what failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenMixer(*mix)) {
            o.failure = SDL_GetError();
            return o;
        }
    }
    o.mixer = true;
    return o;
}

// On the main thread, once the device has opened (or failed to).
bool Finish(Device& d, const Opened& o) {
    if (!o.missing.empty()) {
        Debug::Log("audio: no sound (" + o.missing + ")");
        return false;
    }
    if (!o.fallback.empty())
        Debug::Log("audio: no sound device (" + o.fallback + "); using the dummy driver");
    if (!o.mixer) {
        Debug::Log("audio: the dummy driver failed too (" + o.failure + "); no sound");
        return false;
    }
    Mix().AllocateChannels(kChannels);
    Mix().MasterVolume(MixVolume(d.master));
    d.open = true;
    const char* name = SDL_GetCurrentAudioDriver();
    d.driver = name ? name : "";
    return true;
}

bool Ready(const std::future<Opened>& f) {
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Takes the device over once it has opened, and closes it when the engine tears its objects
// down, before the window quits SDL.
class AudioDevice : public Component {
public:
    void Update() override {
        Device& d = Dev();
        if (Ready(d.opening)) Finish(d, d.opening.get());
    }
    void OnDestroy() override { Close(Dev()); }
};

Mix_Chunk* ChunkOf(const std::shared_ptr<const AudioClip>& clip) {
    Device& d = Dev();
    auto it = d.chunks.find(clip.get());
    if (it != d.chunks.end()) return it->second.chunk;
    Chunk c;
    c.clip = clip;
    c.pcm.reserve(clip->samples.size() * 2);
    for (float s : clip->samples) {
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        c.pcm.push_back(v);
        c.pcm.push_back(v);
    }
    c.chunk = Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                  static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
    if (!c.chunk) return nullptr;
    return d.chunks.emplace(clip.get(), std::move(c)).first->second.chunk;
}

// A voice's channel plays this silence in a loop; its effect writes the voice over it.
const std::shared_ptr<const AudioClip>& Carrier() {
    static const auto carrier = [] {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "VoiceCarrier";
        clip->samples.assign(4096, 0.0f);
        return std::shared_ptr<const AudioClip>(std::move(clip));
    }();
    return carrier;
}

// On the audio thread, with the device locked: the channel's buffer is stereo 16-bit frames.
void SDLCALL VoiceEffect(int, void* stream, int len, void* udata) {
    auto* synth = static_cast<audio_device::VoiceSynth*>(udata);
    synth->Fill(static_cast<std::int16_t*>(stream), len / static_cast<int>(2 * sizeof(std::int16_t)));
}

}  // namespace

void Audio::Start() {
    for (std::string_view name : AudioClips::EffectNames()) (void)AudioClips::Get(name);
    Engine* e = Engine::Current();
    Device& d = Dev();
    if (d.open || d.opening.valid() || !e) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (!Finish(d, OpenDevice(true))) return;
    } else {
        d.opening = std::async(std::launch::async, [] { return OpenDevice(false); });
    }
    GameObject* g = e->CreateObject("AudioDevice");
    e->DontDestroyOnLoad(g);
    g->AddComponent<AudioDevice>();
}

bool Audio::HasDevice() {
    Device& d = Dev();
    if (d.opening.valid()) Finish(d, d.opening.get());  // asked for: wait for it
    return d.open;
}

std::string Audio::DriverName() {
    return Dev().driver;
}

float AudioListener::volume() {
    return Dev().master;
}

void AudioListener::SetVolume(float value) {
    float& master = Dev().master;
    if (value == master) return;
    master = value;
    audio_device::SetMaster(value);
    Trace::Emit("volume", {{"value", static_cast<double>(value)}});
}

namespace audio_device {

int Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!Dev().open || !clip || clip->samples.empty()) return -1;
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return -1;
    const int ch = Mix().PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch >= 0) Mix().Volume(ch, MixVolume(volume));
    return ch;
}

void Halt(int channel) {
    if (Dev().open && channel >= 0) Mix().HaltChannel(channel);
}

void SetChannelVolume(int channel, float volume) {
    if (Dev().open && channel >= 0) Mix().Volume(channel, MixVolume(volume));
}

bool Playing(int channel, const AudioClip& clip) {
    if (!Dev().open || channel < 0) return false;
    auto it = Dev().chunks.find(&clip);
    return it != Dev().chunks.end() && Mix().Playing(channel) && Mix().GetChunk(channel) == it->second.chunk;
}

void SetMaster(float volume) {
    if (Dev().open) Mix().MasterVolume(MixVolume(volume));
}

int PlayVoice(std::shared_ptr<VoiceSynth> synth, float volume) {
    Device& d = Dev();
    if (!d.open || !synth) return -1;
    Mix_Chunk* chunk = ChunkOf(Carrier());
    if (!chunk) return -1;
    const int ch = Mix().PlayChannel(-1, chunk, -1);
    if (ch < 0) return -1;
    Mix().Volume(ch, MixVolume(volume));
    if (Mix().RegisterEffect(ch, VoiceEffect, nullptr, synth.get()) == 0) {
        Mix().HaltChannel(ch);
        return -1;
    }
    d.voices[ch] = std::move(synth);
    return ch;
}

void HaltVoice(int channel) {
    Device& d = Dev();
    if (!d.open || channel < 0) return;
    auto it = d.voices.find(channel);
    if (it == d.voices.end()) return;
    // Halting ends the channel's effects under the device's lock: the synth is free after it.
    Mix().HaltChannel(channel);
    d.voices.erase(it);
}

}  // namespace audio_device
}  // namespace rl
