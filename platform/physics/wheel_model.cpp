#include "platform/physics/wheel_model.h"

#include <algorithm>
#include <cmath>

namespace rl::physics_detail {

namespace {

WheelSpin Turned(WheelSpin spin, float dt) {
    spin.rpm = spin.angularVelocity * 60 / (2 * kPi);
    spin.degrees = std::fmod(spin.degrees + spin.angularVelocity * dt * kRad2Deg, 360.0f);
    if (spin.degrees < 0) spin.degrees += 360;
    return spin;
}

}  // namespace

WheelStep StepWheel(const WheelSettings& wheel, float sprungMass, const WheelSpin& spin,
                    const WheelContact* contact, const WheelBody& car, float dt) {
    WheelStep out;
    out.spin = spin;
    const float r = std::max(kMinRadius, wheel.radius);
    if (!contact) {
        // In the air the wheel spins up under its motor and down under its brake.
        const float inertia = 0.5f * std::max(wheel.mass, kMinWheelMass) * r * r;
        float omega = spin.angularVelocity + wheel.motorTorque / inertia * dt;
        const float brake = std::max(0.0f, wheel.brakeTorque) / inertia * dt;
        omega = std::abs(omega) <= brake ? 0 : omega - std::copysign(brake, omega);
        out.spin.angularVelocity = std::clamp(omega, -kMaxWheelSpin, kMaxWheelSpin);
        out.spin = Turned(out.spin, dt);
        return out;
    }
    const WheelContact& c = *contact;
    const Quat rot = c.rotation;
    const Vec3 up = c.up;
    const float travel = std::max(0.0f, wheel.suspensionDistance);
    const JointSpring& s = wheel.suspensionSpring;

    // Suspension along the wheel's up axis, never pulling the car down. The compression changes
    // only as the mount nears the ground: a tilted car rolling along the track moves along its
    // suspension axis but does not compress it.
    const Vec3 n = c.normal;
    const float compression = travel - c.travel;
    const Vec3 vMount = car.VelocityAt(c.mount) - c.groundVelocityAtMount;
    const float compressing = -Dot(vMount, n) / std::max(0.1f, Dot(up, n));
    const float load =
        std::max(0.0f, sprungMass * car.gravity + s.spring * (compression - s.targetPosition * travel) +
                           s.damper * compressing);

    // Tyre axes on the ground (unsteered, the wheel's own forward: no turn to compute).
    const Quat steered = wheel.steerAngle == 0 ? rot : rot * Quat::AngleAxis(wheel.steerAngle, Vec3::up());
    const Vec3 fwd = steered * Vec3::forward();
    Vec3 along = fwd - n * Dot(fwd, n);
    const float length2 = Dot(along, along);
    along = length2 > 1e-8f ? along * (1.0f / std::sqrt(length2)) : fwd;
    const Vec3 side = Cross(n, along);
    const Vec3 at = c.point + up * wheel.forceAppPointDistance;
    const Vec3 vContact = car.VelocityAt(c.point) - c.groundVelocityAtPoint;
    const float vLong = Dot(vContact, along), vLat = Dot(vContact, side);

    // Each grounded wheel takes its share of stopping the slip within the step.
    const float mLong = 1 / (car.ImpulseDenominator(at, along) * car.groundedWheels);
    const float mLat = 1 / (car.ImpulseDenominator(at, side) * car.groundedWheels);
    const float brakeMax = std::max(0.0f, wheel.brakeTorque) / r;
    const float brake = std::clamp(-vLong * mLong / dt, -brakeMax, brakeMax);
    const float gripLong = std::max(0.0f, wheel.forwardFriction) * load;
    const float gripLat = std::max(0.0f, wheel.sidewaysFriction) * load;
    const float fLong = std::clamp(wheel.motorTorque / r + brake, -gripLong, gripLong);
    const float fLat = std::clamp(-vLat * mLat / dt, -gripLat, gripLat);

    out.grounded = true;
    out.force = up * load + along * fLong + side * fLat;
    out.at = at;
    out.load = load;
    out.along = along;
    out.side = side;
    out.spin.angularVelocity = vLong / r;  // rolling with the ground
    out.spin = Turned(out.spin, dt);
    return out;
}

}  // namespace rl::physics_detail
