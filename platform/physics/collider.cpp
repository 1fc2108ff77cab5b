/*
 * Enabling a collider joins it to the physics world; disabling and destroying it both call Leave,
 * which can thus run twice for one collider.
 */
#include "platform/physics/collider.h"

#include "platform/core/gameobject.h"
#include "platform/physics/world_impl.h"

namespace rl {

Collider::~Collider() {
    physics_detail::WorldImpl::Leave(*this);
}

void Collider::OnEnable() {
    physics_detail::WorldImpl::Join(*this);
}

void Collider::OnDisable() {
    physics_detail::WorldImpl::Leave(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return isTrigger ? nullptr : physics_detail::BodyAbove(transform());
}

}  // namespace rl
