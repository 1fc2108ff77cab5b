#pragma once
// The sound device and the master volume.
//
// With a window, Start opens the default sound device through SDL_mixer, or SDL's dummy driver
// when there is no sound card; headless runs always get the dummy driver, so the same mixer path
// runs without a device. Before Start (component tests), sounds go to a null device. The trace sees
// every sound either way. The device closes when the engine goes (it sits on a kept object).
#include <string>

namespace rl {

class Audio {
public:
    // Makes the effect clips and opens the device. Needs a running engine to keep the device's
    // object on; a second call does nothing while the device is open.
    static void Start();
    static bool HasDevice();
    // The SDL driver in use ("pulseaudio", "dummy", ...), empty with the null device.
    static std::string DriverName();
};

// The master volume: every sound is played at its own volume times this one. It starts at 1 at
// every launch; any value is kept, the device uses it clamped to 0..1.
class AudioListener {
public:
    static float volume();
    // Traced as `volume` {value} when it changes.
    static void SetVolume(float value);
};

}  // namespace rl
