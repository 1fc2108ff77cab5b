#pragma once
// The sound device and the master volume.
//
// The device follows the window: when the game runs with one (SDL is up), Start opens the
// default sound device through SDL_mixer, or SDL's dummy driver when there is no sound card.
// Headless runs and tests never touch SDL: every sound goes to a null device, and the trace sees
// it all the same. The device closes when the engine goes (it sits on a kept object).
#include <string>

namespace rl {

class Audio {
public:
    // Makes the effect clips and, with a window, opens the device. Needs a running engine to
    // keep the device's object on; a second call does nothing while the device is open.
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
