#pragma once
// The exact box ray caster. Bullet's own convex ray tests lose long boxes (a 4 km track) in single
// precision; every shape in the world is a box, so rays are cast against the boxes exactly, over
// Bullet's broadphase. Wheels cast their suspension rays with it, and so do scene queries.
#include "platform/physics/world_impl.h"

namespace rl::physics_detail {

// The collider a Bullet object stands for (`child`: the part of a body's compound shape).
const Collider* ColliderOf(const btCollisionObject* o, int child);

// The nearest box along a ray: pass it to the broadphase's rayTest, then read the hit.
class BoxRayCast : public btBroadphaseRayCallback {
public:
    // `groups`: the collision groups it sees; `skip`: an object it ignores (the wheel's own car);
    // `layerMask`: the layers of the colliders it hits; `insideHits`: see RayBox.
    BoxRayCast(const btVector3& from, const btVector3& dir, btScalar length, int groups,
               const btCollisionObject* skip, int layerMask, bool insideHits)
        : from_(from), dir_(dir), groups_(groups), skip_(skip), layerMask_(layerMask), inside_(insideHits) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
        t = length;
    }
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
    bool inside_;  // a ray that starts inside a box hits it at once (see RayBox)
};

}  // namespace rl::physics_detail
