#pragma once
// The game clock (scaled by the time scale) and the real clock (not scaled).
// The engine advances both once per frame; everything else only reads them.
#include <cstdint>

namespace rl {

// The clocks as the run context keeps them.
struct GameClock {
    double time = 0;
    double delta = 0;
    double realDelta = 0;
    double real = 0;
    double scale = 1;
    std::int64_t frame = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static constexpr double kFixedDeltaTime = 0.02;  // one physics step, in game seconds

    static double time();                  // game seconds since start
    static double deltaTime();             // game seconds of this frame (during a fixed step: the step)
    static double unscaledDeltaTime();     // real seconds of this frame
    static double realtimeSinceStartup();  // real seconds since start, not scaled
    static double timeScale();
    static void SetTimeScale(double scale);  // traced as `timescale` {value} on change
    static std::int64_t frameCount();
    static double fixedDeltaTime() { return kFixedDeltaTime; }

    // Engine side: the one place where a frame's deltas are computed. A held game clock (the screen
    // is taken by something outside the game) advances only the real clock.
    static void BeginFrame(double realDelta, bool holdGameClock = false);
    static void SetFixedStep(bool inStep);
    static void Reset();
};

}  // namespace rl
