/*
 * Reads and advances the clock held in the current run context: BeginFrame fixes a frame's deltas
 * from the scale in force then, so a SetTimeScale later in the frame shows from the next
 * BeginFrame.
 */
#include "platform/core/time.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/core/trace.h"

namespace rl {
namespace {
GameClock& Clock() {
    return Context::Current().clock;
}
}  // namespace

double Time::time() {
    return Clock().time;
}
double Time::deltaTime() {
    const GameClock& c = Clock();
    return c.inFixedStep ? kFixedDeltaTime : c.delta;
}
double Time::unscaledDeltaTime() {
    return Clock().realDelta;
}
double Time::realtimeSinceStartup() {
    return Clock().real;
}
double Time::timeScale() {
    return Clock().scale;
}
std::int64_t Time::frameCount() {
    return Clock().frame;
}

void Time::SetTimeScale(double scale) {
    // NaN also becomes 0, because std::max keeps its first argument when the comparison is false.
    scale = std::max(0.0, scale);
    GameClock& c = Clock();
    if (scale == c.scale) return;
    c.scale = scale;
    Trace::Emit("timescale", {{"value", scale}});
}

void Time::BeginFrame(double realDelta, bool holdGameClock) {
    realDelta = std::max(0.0, realDelta);
    GameClock& c = Clock();
    c.frame += 1;
    c.realDelta = realDelta;
    c.real += realDelta;
    c.delta = holdGameClock ? 0.0 : realDelta * c.scale;
    c.time += c.delta;
}

void Time::SetFixedStep(bool inStep) {
    Clock().inFixedStep = inStep;
}

void Time::Reset() {
    // The scale returns to 1 without a timescale event.
    Clock() = GameClock{};
}

}  // namespace rl
