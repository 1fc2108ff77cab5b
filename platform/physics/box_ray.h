#pragma once
// The exact box ray caster. Bullet's own convex ray tests lose long boxes (a 4 km track) in single
// precision; every shape in the world is a box, so rays are cast against the boxes exactly, over
// Bullet's broadphase. Wheels cast their suspension rays with it, and so do scene queries.
#include "platform/physics/world_impl.h"

namespace rl::physics_detail {

// Ray against an oriented box (slab test in the box's frame). A ray that starts inside hits at
// once when `inside` is set (a wheel pressed into the ground still pushes), else not at all.
bool RayBox(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& dir,
            btScalar maxT, bool inside, btScalar& tHit, btVector3& normal);

// The collider a Bullet object stands for (`child`: the part of a body's compound shape).
const Collider* ColliderOf(const btCollisionObject* o, int child);

// The nearest box along a ray: pass it to the broadphase's rayTest, then read the hit.
class BoxRayCast : public btBroadphaseRayCallback {
public:
    // `groups`: the collision groups it sees; `skip`: an object it ignores (the wheel's own car);
    // `layerMask`: the layers of the colliders it hits; `insideHits`: see RayBox.
    BoxRayCast(const btVector3& from, const btVector3& dir, btScalar length, int groups,
               const btCollisionObject* skip, int layerMask, bool insideHits);
    bool process(const btBroadphaseProxy* proxy) override;
    bool hasHit() const { return object != nullptr; }

    const btCollisionObject* object = nullptr;
    int child = -1;
    btScalar t;  // along the ray, m
    btVector3 normal{0, 1, 0};

private:
    void Test(const btCollisionObject* o, int part, const btTransform& xf, const btVector3& half);

    btVector3 from_, dir_;
    int groups_;
    const btCollisionObject* skip_;
    int layerMask_;
    bool inside_;
};

}  // namespace rl::physics_detail
