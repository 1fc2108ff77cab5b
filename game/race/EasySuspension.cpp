#include "game/race/EasySuspension.h"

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

}  // namespace

void EasySuspension::Start() {
    for (rl::WheelCollider* w : gameObject().GetComponentsInChildren<rl::WheelCollider>(true))
        wheels_.push_back(w);
}

void EasySuspension::Update() {
    rl::PhysicsWorld* world = rl::PhysicsWorld::Find();
    const float g = world ? world->gravity().Length() : 9.81f;
    rl::Rigidbody* comOf = nullptr;  // the wheels share one body: its centre of mass is read once
    float comY = 0;
    for (auto& ref : wheels_) {
        rl::WheelCollider* w = ref.get();
        if (!w || !w->isActiveAndEnabled()) continue;
        rl::Rigidbody* body = w->attachedRigidbody();
        if (!body) continue;
        if (body != comOf) {
            comOf = body;
            comY = body->centerOfMass().y;
        }
        const float sprung = w->sprungMass();
        rl::JointSpring spring = w->suspensionSpring;
        spring.spring = sprung * naturalFrequency * naturalFrequency;
        spring.damper = 2 * dampingRatio * std::sqrt(spring.spring * sprung);
        w->suspensionSpring = spring;
        const rl::Transform& car = body->transform();
        const float wheelY = HeightOnCar(car, w->transform());
        w->forceAppPointDistance = (comY - wheelY + w->radius) - forceShift;
        if (spring.targetPosition > 0 && setSuspensionDistance)
            w->suspensionDistance = sprung * g / (spring.targetPosition * spring.spring);
    }
}

}  // namespace redline
