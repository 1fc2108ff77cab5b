#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <map>
#include <vector>

#include "platform/audio/device.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {
namespace {

constexpr int kChannels = 16;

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
};

// The sound device and the master volume, as the run context keeps them.
struct Device {
    bool open = false;
    std::string driver;
    std::map<const AudioClip*, Chunk> chunks;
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

bool OpenMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The format is fixed (allowed changes 0), so the synthesised samples need no conversion.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool Finish(Device& d, const Opened& o);

void Close(Device& d) {
    if (d.opening.valid()) Finish(d, d.opening.get());
    if (!d.open) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : d.chunks) Mix_FreeChunk(c.chunk);
    d.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Headless, sound was all of SDL there was: let it go entirely (hints included).
    if (SDL_WasInit(0) == 0) SDL_Quit();
    d.open = false;
    d.driver.clear();
}

// Only SDL calls: this may run on the opening thread.
Opened OpenDevice(bool headless) {
    Opened o;
    // Headless runs must not reach a real sound card (CI has none, and a run may be one of many at
    // once): SDL's dummy driver plays everything in silence.
    if (headless) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenMixer()) {
        o.fallback = SDL_GetError();
        // Over the environment's SDL_AUDIODRIVER too, which may be what failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenMixer()) {
            o.failure = SDL_GetError();
            return o;
        }
    }
    o.mixer = true;
    return o;
}

// On the main thread, once the device has opened (or failed to).
bool Finish(Device& d, const Opened& o) {
    if (!o.fallback.empty())
        Debug::Log("audio: no sound device (" + o.fallback + "); using the dummy driver");
    if (!o.mixer) {
        Debug::Log("audio: the dummy driver failed too (" + o.failure + "); no sound");
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_MasterVolume(MixVolume(d.master));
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
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
    if (!c.chunk) return nullptr;
    return d.chunks.emplace(clip.get(), std::move(c)).first->second.chunk;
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
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
    return ch;
}

void Halt(int channel) {
    if (Dev().open && channel >= 0) Mix_HaltChannel(channel);
}

void SetChannelVolume(int channel, float volume) {
    if (Dev().open && channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool Playing(int channel, const AudioClip& clip) {
    if (!Dev().open || channel < 0) return false;
    auto it = Dev().chunks.find(&clip);
    return it != Dev().chunks.end() && Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk;
}

void SetMaster(float volume) {
    if (Dev().open) Mix_MasterVolume(MixVolume(volume));
}

}  // namespace audio_device
}  // namespace rl
