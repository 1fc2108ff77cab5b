#pragma once
// Critically damped smoothing towards a target (the follow cameras): the value eases in
// without overshoot, with `velocity` carrying the state between frames.
#include "platform/core/math.h"

namespace redline {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
// The same for angles in degrees, taking the short way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);
rl::Vec3 SmoothDamp(rl::Vec3 current, rl::Vec3 target, rl::Vec3& velocity, float smoothTime, float deltaTime);
// target - current wrapped into (-180, 180].
float DeltaAngle(float current, float target);

}  // namespace redline
