#pragma once
// A rigid body: gives its object mass and lets the fixed step move it. Units are SI: metres,
// kilograms, seconds, newtons; angular velocity in radians per second, in world axes.
//
// The pose of the body is its object's transform: the step writes the result back to it, and a
// transform changed by game code between steps teleports the body there (velocity kept).
//
// Drag: once per fixed step of dt seconds, before forces are integrated,
//     v *= max(0, 1 - drag * dt)        (and the same for angular velocity with angularDrag)
// so drag is a rate in 1/s: 0 leaves the speed alone, 1/dt (50) or more stops the body in one step.
// Bullet's own damping is not used for it: its law v * (1 - d)^t is not what content is tuned for.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/world_link.h"

namespace rl {

namespace physics_detail {
class WorldImpl;
}

// Axes (world axes) along or about which physics does not move the body.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bits)) ==
           static_cast<std::uint32_t>(bits);
}

enum class ForceMode {
    Force,           // newtons, integrated over the next step
    Acceleration,    // m/s², integrated over the next step, whatever the mass
    Impulse,         // N·s, changes the velocity at once
    VelocityChange,  // m/s, changes the velocity at once, whatever the mass
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass = 1;  // kg
    float drag = 0;  // 1/s, see above
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by its transform (and pushes dynamic bodies it meets); forces and gravity do nothing.
    bool isKinematic = false;
    // Frozen axes: physics neither moves nor turns the body along them; their velocity reads 0.
    // FreezeAll holds the body where it is.
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vec3 w);
    // Velocity of a world point fixed to the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);  // N·m, world axes

    // Teleports: the body is at the new pose from the next step on.
    void MovePosition(Vec3 worldPosition);
    void MoveRotation(Quat worldRotation);
    Vec3 position() const;
    Quat rotation() const;

    // Centre of mass in the object's axes, in metres (the object's scale does not apply). Unless
    // set, the volume-weighted centre of the body's colliders (the object's origin when it has none).
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::WorldLink link_;
    Vec3 velocity_;
    Vec3 angularVelocity_;
    bool velocityDirty_ = false;
    // Queued for the next step.
    Vec3 pendingForce_;                  // N, at the centre of mass
    Vec3 pendingTorque_;                 // N·m
    Vec3 pendingImpulse_;                // N·s
    Vec3 pendingAngularImpulse_;         // N·m·s
    Vec3 pendingAngularVelocityChange_;  // rad/s
    bool comSet_ = false;
    Vec3 comExplicit_;
    Vec3 comInUse_;  // what the world last used (the automatic one once the body is built)
};

}  // namespace rl
