#pragma once
// The tyre and suspension model: what one wheel does in one fixed step, as a function of its
// settings, its spin, where its ray met the ground and how its car moves there. This is what the
// cars feel like (the laws are written out in wheel_collider.h). It knows nothing of Bullet: the
// world reads these values off its bodies, and applies the force that comes back.
#include "platform/core/math.h"
#include "platform/physics/wheel_collider.h"

namespace rl::physics_detail {

constexpr float kMinRadius = 1e-3f;     // m: a wheel is never thinner than this
constexpr float kMinWheelMass = 1e-4f;  // kg
constexpr float kMaxWheelSpin = 1000;   // rad/s: a wheel spun up in the air stops somewhere

// The car a wheel pushes, in world axes, as it moves at the start of the step.
struct WheelBody {
    Vec3 centerOfMass;
    Vec3 velocity;         // m/s, of the centre of mass
    Vec3 angularVelocity;  // rad/s
    float inverseMass = 0;
    Vec3 inverseInertia[3];    // rows of the inverse inertia tensor in world axes
    float gravity = 0;         // |g| pulling the car, m/s² (0 when it ignores gravity)
    float groundedWheels = 1;  // how many of its wheels touch the ground: they share the slip

    Vec3 VelocityAt(Vec3 point) const { return velocity + Cross(angularVelocity, point - centerOfMass); }
    // Per newton-second along `dir` at `point`, the change of the point's velocity along `dir`.
    float ImpulseDenominator(Vec3 point, Vec3 dir) const {
        const Vec3 r = point - centerOfMass;
        const Vec3 c = Cross(r, dir);
        // c times the tensor from the left: the tensor is symmetric, and this is the order Bullet sums in.
        const Vec3* m = inverseInertia;
        const Vec3 turn{m[0].x * c.x + m[1].x * c.y + m[2].x * c.z,
                        m[0].y * c.x + m[1].y * c.y + m[2].y * c.z,
                        m[0].z * c.x + m[1].z * c.y + m[2].z * c.z};
        return inverseMass + Dot(dir, Cross(turn, r));
    }
};

// Where the wheel's ray met the ground this step, in world axes.
struct WheelContact {
    Vec3 mount;        // the suspension's mount: the wheel's centre at full compression
    Quat rotation;     // the wheel object's rotation
    Vec3 up;           // its up axis (rotation * up): the suspension's axis
    float travel = 0;  // how far below the mount the wheel's centre is, m
    Vec3 point;        // on the ground
    Vec3 normal;       // of the ground
    Vec3 groundVelocityAtMount, groundVelocityAtPoint;  // the ground's own motion (0 when static)
};

// The wheel's spin, carried from step to step.
struct WheelSpin {
    float angularVelocity = 0;  // rad/s about the axle, positive rolling forward
    float degrees = 0;          // how far the visible wheel has turned, [0, 360)
    float rpm = 0;
};

// What a step of the wheel gives: its new spin and, on the ground, what it does to the car.
struct WheelStep {
    WheelSpin spin;
    bool grounded = false;
    Vec3 force;      // on the car at `at`: the suspension's load plus the tyre's grip, N
    Vec3 at;         // the contact point raised by forceAppPointDistance along the wheel's up axis
    float load = 0;  // the suspension's force, N
    Vec3 along;      // the tyre's rolling direction on the ground
    Vec3 side;       // to its right on the ground
};

// One fixed step of dt seconds. `contact` is nullptr for a wheel in the air. `sprungMass` is the
// mass its suspension carries, kg.
WheelStep StepWheel(const WheelSettings& wheel, float sprungMass, const WheelSpin& spin,
                    const WheelContact* contact, const WheelBody& car, float dt);

}  // namespace rl::physics_detail
