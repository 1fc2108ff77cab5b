#include "game/race/EasySuspension.h"

#include <bit>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace redline {

namespace {

// How high a wheel sits on the car, in the car's frame. A wheel mounted straight on a top-level
// car reads it from its mount, the same place without a round trip through the world.
float HeightOnCar(const rl::Transform& car, const rl::Transform& wheel) {
    if (wheel.parent() == &car && !car.parent()) return car.localScale.y != 0 ? wheel.localPosition.y : 0;
    return car.InverseTransformPoint(wheel.position()).y;
}

std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

}  // namespace

void EasySuspension::Start() {
    for (rl::WheelCollider* w : gameObject().GetComponentsInChildren<rl::WheelCollider>(true))
        wheels_.push_back(w);
    tuning_.resize(wheels_.size());
}

void EasySuspension::Update() {
    rl::PhysicsWorld* world = rl::PhysicsWorld::Find();
    const float g = world ? world->gravity().Length() : 9.81f;
    rl::Rigidbody* comOf = nullptr;  // the wheels share one body: its centre of mass is read once
    float comY = 0;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        rl::WheelCollider* w = wheels_[i].get();
        if (!w || !w->isActiveAndEnabled()) continue;
        rl::Rigidbody* body = w->attachedRigidbody();
        if (!body) continue;
        if (body != comOf) {
            comOf = body;
            comY = body->centerOfMass().y;
        }
        const float sprung = w->sprungMass();
        rl::JointSpring spring = w->suspensionSpring;
        // The tuning follows the mass, the settings and gravity, which seldom change: it is
        // worked out again only when one of them did.
        Tuning& t = tuning_[i];
        const Tuning from{.sprung = Bits(sprung),
                          .frequency = Bits(naturalFrequency),
                          .damping = Bits(dampingRatio),
                          .gravity = Bits(g),
                          .target = Bits(spring.targetPosition)};
        if (!t.known || t.sprung != from.sprung || t.frequency != from.frequency ||
            t.damping != from.damping || t.gravity != from.gravity || t.target != from.target) {
            t = from;
            t.known = true;
            t.spring = sprung * naturalFrequency * naturalFrequency;
            t.damper = 2 * dampingRatio * std::sqrt(t.spring * sprung);
            t.travel = spring.targetPosition > 0 ? sprung * g / (spring.targetPosition * t.spring) : 0;
        }
        spring.spring = t.spring;
        spring.damper = t.damper;
        w->suspensionSpring = spring;
        const rl::Transform& car = body->transform();
        const float wheelY = HeightOnCar(car, w->transform());
        w->forceAppPointDistance = (comY - wheelY + w->radius) - forceShift;
        if (spring.targetPosition > 0 && setSuspensionDistance) w->suspensionDistance = t.travel;
    }
}

}  // namespace redline
