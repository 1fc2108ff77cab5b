/*
 * Keeps a body's state between fixed steps. Forces, torques and impulses only add up in the
 * pending fields until the next step, whereas a velocity or pose set here reads back at once.
 * Joining and leaving the physics world follow the component being enabled, disabled and
 * destroyed.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace rl {

Rigidbody::~Rigidbody() {
    physics_detail::WorldImpl::Leave(*this);
}

void Rigidbody::OnEnable() {
    physics_detail::WorldImpl::Join(*this);
}

void Rigidbody::OnDisable() {
    physics_detail::WorldImpl::Leave(*this);
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    velocityDirty_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    velocityDirty_ = true;
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // The arm starts at the centre of mass, not at the object's origin: turning at 2 rad/s about
    // y, a point 3 m along z adds 6 m/s along x.
    return velocity_ + Cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Uses the mass at the time of the call: 2 m/s² on 1000 kg queues 2000 N, and a later
            // change of mass does not rescale it.
            pendingForce_ += force * mass;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingImpulse_ += force * mass;
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    // A mass-free mode becomes its plain counterpart first: the turn it gives depends on the inertia.
    const bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const Vec3 f = scaled ? force * mass : force;
    const ForceMode plain = (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
                                ? ForceMode::Impulse
                                : ForceMode::Force;
    AddForce(f, plain);
    // A force through the centre of mass has no arm and adds no torque; 100 N along z applied 2 m
    // along x adds -200 N·m about y.
    AddTorque(Cross(worldPoint - worldCenterOfMass(), f), plain);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Impulse:
            pendingAngularImpulse_ += torque;
            break;
        case ForceMode::Acceleration:
            // Needs no inertia, so it is queued as the speed gained in one step: 10 rad/s² over
            // 0.02 s gives 0.2 rad/s.
            pendingAngularVelocityChange_ += torque * static_cast<float>(Time::kFixedDeltaTime);
            break;
        case ForceMode::VelocityChange:
            pendingAngularVelocityChange_ += torque;
            break;
    }
}

void Rigidbody::MovePosition(Vec3 worldPosition) {
    transform().SetPosition(worldPosition);
}

void Rigidbody::MoveRotation(Quat worldRotation) {
    transform().SetRotation(worldRotation);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}

Quat Rigidbody::rotation() const {
    return transform().rotation();
}

Vec3 Rigidbody::centerOfMass() const {
    // An explicit centre wins even while the body is in the world; outside it, the last centre the
    // world used is the answer.
    if (comSet_) return comExplicit_;
    if (link_.rec) return link_.world->impl().CenterOfMass(const_cast<Rigidbody*>(this));
    return comInUse_;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    comSet_ = true;
    comExplicit_ = local;
}

void Rigidbody::ResetCenterOfMass() {
    comSet_ = false;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // Built from position and rotation rather than a full point transform, because the object's
    // scale must not stretch the centre of mass.
    return transform().position() + transform().rotation() * centerOfMass();
}

}  // namespace rl
