/*
 * Gives game code a wheel's share of the car's mass, its pose and its ground contact. Travel, spin
 * and contact come from the latest fixed step, while steering, centre and suspension length are
 * read as they stand now, so a pose can mix the two.
 */
#include "platform/physics/wheel_collider.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

namespace rl {

WheelCollider::~WheelCollider() {
    physics_detail::WorldImpl::Leave(*this);
}

void WheelCollider::OnEnable() {
    physics_detail::WorldImpl::Join(*this);
}

void WheelCollider::OnDisable() {
    physics_detail::WorldImpl::Leave(*this);
    // Without this, GetGroundHit would go on returning the last contact of a disabled wheel.
    grounded_ = false;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // Which body that is depends on the object tree alone (parents, components, their flags).
    if (bodyAboveVersion_ != Object::treeVersion()) {
        // A null result is cached too, so a wheel without a body does not search its parents again
        // until the tree changes.
        bodyAbove_ = physics_detail::BodyAbove(transform());
        bodyAboveVersion_ = Object::treeVersion();
    }
    return bodyAbove_;
}

float WheelCollider::sprungMass() const {
    if (sprungMassSet_ > 0) return sprungMassSet_;
    if (link_.rec) return link_.world->impl().SharedSprungMass(const_cast<WheelCollider*>(this));
    Rigidbody* rb = attachedRigidbody();
    if (!rb) return 0;
    const auto wheels = rb->gameObject().GetComponentsInChildren<WheelCollider>();
    // Counts only active wheels whose nearest body is this one, leaving out those of a body nested
    // below it. Four such wheels on 1200 kg carry 300 kg each; with none the share is 0, not a
    // division by zero.
    const auto n = std::count_if(wheels.begin(), wheels.end(), [rb](const WheelCollider* w) {
        return w->isActiveAndEnabled() && w->attachedRigidbody() == rb;
    });
    return n > 0 ? std::max(rb->mass, 0.0f) / static_cast<float>(n) : 0;
}

void WheelCollider::SetSprungMass(float kg) {
    sprungMassSet_ = std::max(kg, 0.0f);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    const Quat r = t.rotation();
    const float reach = std::max(0.0f, suspensionDistance);
    // The clamp matters when the suspension was shortened after the step: a stored travel of 0.25
    // with a reach of 0.2 gives 0.2.
    const float travel = travel_ < 0 ? reach : std::clamp(travel_, 0.0f, reach);
    // The object's scale applies to the centre but not to the travel, which is in world metres.
    position = t.TransformPoint(center) - (r * Vec3::up()) * travel;
    // Spin applies first and steering second, so the axle turns with the steered wheel.
    rotation = r * Quat::AngleAxis(steerAngle, Vec3::up()) * Quat::AngleAxis(spinDegrees_, Vec3::right());
}

void WheelCollider::GetLocalPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    const Quat spin = Quat::AngleAxis(spinDegrees_, Vec3::right());
    rotation = (steerAngle == 0 ? spin : Quat::AngleAxis(steerAngle, Vec3::up()) * spin).Normalized();
    // Unscaled all the way up, the wheel's own frame is its world pose moved and turned: the travel
    // runs straight down its y axis. Any scale on the way goes through the world pose.
    bool unscaled = true;
    // The comparison is exact, and the walk ends at the first scaled object.
    for (const Transform* p = &t; p && unscaled; p = p->parent()) unscaled = p->localScale == Vec3::one();
    const float reach = std::max(0.0f, suspensionDistance);
    const float travel = travel_ < 0 ? reach : std::clamp(travel_, 0.0f, reach);
    if (unscaled) {
        position = center - Vec3::up() * travel;
        return;
    }
    Vec3 world;
    Quat unused;
    GetWorldPose(world, unused);
    position = t.InverseTransformPoint(world);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

}  // namespace rl
