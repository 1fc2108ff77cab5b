#include "game/race/EasySuspension.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace redline {

void EasySuspension::Update() {
    rl::PhysicsWorld* world = rl::PhysicsWorld::Find();
    const float g = world ? world->gravity().Length() : 9.81f;
    for (rl::WheelCollider* w : gameObject().GetComponentsInChildren<rl::WheelCollider>()) {
        rl::Rigidbody* body = w->attachedRigidbody();
        if (!body) continue;
        const float sprung = w->sprungMass();
        rl::JointSpring spring = w->suspensionSpring;
        spring.spring = sprung * naturalFrequency * naturalFrequency;
        spring.damper = 2 * dampingRatio * std::sqrt(spring.spring * sprung);
        w->suspensionSpring = spring;
        const rl::Transform& car = body->transform();
        const float wheelY = car.InverseTransformPoint(w->transform().position()).y;
        w->forceAppPointDistance = (body->centerOfMass().y - wheelY + w->radius) - forceShift;
        if (spring.targetPosition > 0 && setSuspensionDistance)
            w->suspensionDistance = sprung * g / (spring.targetPosition * spring.spring);
    }
}

}  // namespace redline
