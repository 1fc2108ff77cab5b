#pragma once
// How a physics component (Rigidbody, a collider, WheelCollider) belongs to its engine's physics
// world. The three share one life: they join the world when enabled, leave it when disabled or
// destroyed, and a world that goes first cuts its members loose, so none is left pointing at it.
namespace rl {

class PhysicsWorld;

namespace physics_detail {

struct WorldLink {
    PhysicsWorld* world = nullptr;
    void* rec = nullptr;  // the world's record of the component while it is registered
};

}  // namespace physics_detail
}  // namespace rl
