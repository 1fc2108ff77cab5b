/*
 * Steps a value towards its target one frame at a time; the angle and vector forms reduce to the
 * scalar one, so its rules hold for them too, and the caller must hand the same velocity back each
 * frame.
 */
#include "game/race/Smooth.h"

#include <algorithm>
#include <cmath>

namespace redline {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // The spring's exact response approximated by a rational function, stable for any step.
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference is -340, which becomes 20. The remainder stays inside (-360,
    // 360), so one correction is enough.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The target is rebuilt next to current: easing from 350 to 10 heads for 370, so the result
    // may leave 0..360.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime);
}

rl::Vec3 SmoothDamp(rl::Vec3 current, rl::Vec3 target, rl::Vec3& velocity, float smoothTime,
                    float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace redline
