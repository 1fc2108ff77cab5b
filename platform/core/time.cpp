#include "platform/core/time.h"

#include <algorithm>

#include "platform/core/trace.h"

namespace rl {
namespace {
struct Clock {
    double time = 0;
    double delta = 0;
    double realDelta = 0;
    double real = 0;
    double scale = 1;
    std::int64_t frame = 0;
    bool inFixedStep = false;
};
Clock g_clock;
}  // namespace

double Time::time() {
    return g_clock.time;
}
double Time::deltaTime() {
    return g_clock.inFixedStep ? kFixedDeltaTime : g_clock.delta;
}
double Time::unscaledDeltaTime() {
    return g_clock.realDelta;
}
double Time::realtimeSinceStartup() {
    return g_clock.real;
}
double Time::timeScale() {
    return g_clock.scale;
}
std::int64_t Time::frameCount() {
    return g_clock.frame;
}

void Time::SetTimeScale(double scale) {
    scale = std::max(0.0, scale);
    if (scale == g_clock.scale) return;
    g_clock.scale = scale;
    Trace::Emit("timescale", {{"value", scale}});
}

void Time::BeginFrame(double realDelta, bool holdGameClock) {
    realDelta = std::max(0.0, realDelta);
    g_clock.frame += 1;
    g_clock.realDelta = realDelta;
    g_clock.real += realDelta;
    g_clock.delta = holdGameClock ? 0.0 : realDelta * g_clock.scale;
    g_clock.time += g_clock.delta;
}

void Time::SetFixedStep(bool inStep) {
    g_clock.inFixedStep = inStep;
}

void Time::Reset() {
    g_clock = Clock{};
}

}  // namespace rl
