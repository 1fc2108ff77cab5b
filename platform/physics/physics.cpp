/*
 * Passes scene queries to the running engine's physics world, looked up with Find so that a query
 * alone does not create one.
 */
#include "platform/physics/physics.h"

#include "platform/core/gameobject.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace rl {

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                      bool hitTriggers) {
    // No world yet means no colliders yet.
    if (PhysicsWorld* w = PhysicsWorld::Find())
        return w->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
    // Clears the caller's record, so a miss leaves no earlier hit in it.
    if (hit) *hit = {};
    return false;
}

}  // namespace rl
