#pragma once
// A wheel: a ray-cast suspension and tyre on a child object of a car's Rigidbody.
//
// Geometry. The wheel object's position (plus `center`) is the wheel's centre with the suspension
// fully compressed; the suspension extends along the wheel object's down axis by up to
// `suspensionDistance` metres. Each fixed step casts a ray from there, `suspensionDistance + radius`
// long, against everything but its own car and triggers. Spawn cars with that point above the ground.
//
// Suspension (along the wheel's up axis, never pulling), with compression c in metres from full
// extension and c0 = targetPosition * suspensionDistance:
//     F = sprungMass * |g| + spring * (c - c0) + damper * dc/dt
// so a car whose sprung masses add up to its mass rests at the target position whatever the spring.
// targetPosition 0 is full extension, 1 full compression.
//
// Tyre, at the contact point raised by `forceAppPointDistance` along the wheel's up axis:
//  - along the wheel's forward axis (turned by steerAngle about its up axis): motorTorque / radius,
//    plus brakeTorque / radius against the rolling direction (never reversing it), limited to
//    forwardFriction * load;
//  - sideways: the force that stops the wheel's sideways slip in one step, limited to
//    sidewaysFriction * load.
// Units: metres, kilograms, newtons, N·m, degrees (steerAngle), revolutions per minute (rpm).
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/world_link.h"

namespace rl {

class Collider;
class Rigidbody;
namespace physics_detail {
class WorldImpl;
}

struct JointSpring {
    float spring = 35000;         // N/m
    float damper = 4500;          // N·s/m
    float targetPosition = 0.5f;  // rest point along the travel: 0 fully extended, 1 fully compressed
};

struct WheelHit {
    Vec3 point;        // contact on the ground
    Vec3 normal;       // ground normal there
    Vec3 forwardDir;   // the tyre's rolling direction on the ground
    Vec3 sidewaysDir;  // to the tyre's right on the ground
    float force = 0;   // suspension force (the tyre's load), N
    Ref<Collider> collider;
};

// What game code sets on a wheel: its build and, each frame, its controls.
struct WheelSettings {
    Vec3 center = Vec3::zero();       // local to the wheel object
    float radius = 0.5f;              // m
    float mass = 20;                  // kg, of the wheel alone: how fast it spins up off the ground
    float suspensionDistance = 0.3f;  // m of travel
    JointSpring suspensionSpring;
    float forceAppPointDistance = 0;  // m above the contact point where the forces act
    float motorTorque = 0;            // N·m, positive drives forward
    float brakeTorque = 0;            // N·m, >= 0
    float steerAngle = 0;             // degrees about the wheel's up axis, positive turns right
    float forwardFriction = 1;        // grip coefficients: force limit per newton of load
    float sidewaysFriction = 1;
};

class WheelCollider : public Component, public WheelSettings {
public:
    ~WheelCollider() override;

    // The mass this wheel's suspension carries, kg: unless set, the car's mass shared evenly
    // among its wheels.
    float sprungMass() const;
    void SetSprungMass(float kg);  // <= 0 returns to the shared value

    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    // Centre of the wheel with the current suspension travel, and its rotation with spin and steer
    // (for placing the visible wheel).
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // The same pose in the wheel object's own frame: the local pose of a visible wheel that is a
    // child of the wheel object.
    void GetLocalPose(Vec3& position, Quat& rotation) const;
    // The ground contact of the latest step; false when the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;

    // The nearest enabled Rigidbody on the wheel's object or up its parents.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::WorldLink link_;
    float sprungMassSet_ = 0;
    float travel_ = -1;  // m below the mount, from the latest step; < 0 until then (fully extended)
    float spinDegrees_ = 0;
    float angularVelocity_ = 0;  // rad/s about the axle
    float rpm_ = 0;
    bool grounded_ = false;
    WheelHit hit_;
    // attachedRigidbody as read while the object tree stood at this version (0: never read).
    mutable Rigidbody* bodyAbove_ = nullptr;
    mutable std::uint64_t bodyAboveVersion_ = 0;
};

}  // namespace rl
