#include "platform/physics/collider.h"

#include "platform/core/gameobject.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace rl {

Collider::~Collider() {
    if (rec_ && physics_detail::IsLiveWorld(world_)) world_->impl().RemoveCollider(this);
}

void Collider::OnEnable() {
    world_ = PhysicsWorld::Get();
    if (world_) world_->impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->impl().RemoveCollider(this);
    world_ = nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
    return isTrigger ? nullptr : physics_detail::BodyAbove(transform());
}

}  // namespace rl
