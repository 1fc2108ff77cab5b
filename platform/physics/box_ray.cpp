/*
 * Finds the nearest box along a ray among the candidates that Bullet's broadphase offers. Each
 * candidate arrives in process, which resolves it to one box or to the parts of a compound, and
 * Test runs the slab test and the layer filter on each of those. The member t starts as the ray's
 * length and shrinks with every accepted hit, so it is both the result and the limit for later
 * boxes; a caster therefore serves one ray.
 */
#include "platform/physics/box_ray.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace rl::physics_detail {
namespace {

// Ray against an oriented box (slab test in the box's frame). A ray that starts inside hits at
// once when `inside` is set (a wheel pressed into the ground still pushes), else not at all.
bool RayBox(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& dir,
            btScalar maxT, bool inside, btScalar& tHit, btVector3& normal) {
    // The transpose undoes the rotation only while the basis holds no scale; distances along the
    // ray are then the same in both frames.
    const btVector3 o = xf.invXform(from);
    const btVector3 d = xf.getBasis().transpose() * dir;
    btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of faces: the division below would blow up, and the ray can
        // hit only if it starts between them.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        // With half 1, o -5 and d 1 the ray enters at 4 and leaves at 6, and side becomes -1, the
        // face towards the ray.
        btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            side = d[i] > 0 ? -1 : 1;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar || tFar < 0) return false;
    }
    // Boxes behind the ray are already rejected, so a negative entry distance means that the ray
    // starts inside.
    if (tNear < 0 || axis < 0) {
        if (!inside) return false;
        tHit = 0;
        normal = -dir;
        return true;
    }
    if (tNear > maxT) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    tHit = tNear;
    normal = xf.getBasis() * n;
    return true;
}

}  // namespace

// The object's kind decides which record its user pointer may be cast to.
const Collider* ColliderOf(const btCollisionObject* o, int child) {
    switch (o->getUserIndex()) {
        case kKindStatic:
        case kKindTrigger:
            return static_cast<const ColliderRec*>(o->getUserPointer())->collider;
        case kKindBody: {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            if (!b->compound || child < 0 || child >= b->compound->getNumChildShapes()) return nullptr;
            return static_cast<const ColliderRec*>(b->compound->getChildShape(child)->getUserPointer())
                ->collider;
        }
        default:
            return nullptr;
    }
}

bool BoxRayCast::process(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == skip_ || !(proxy->m_collisionFilterGroup & groups_)) return true;
    switch (o->getUserIndex()) {
        case kKindStatic:
        case kKindTrigger: {
            const auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
            Test(o, -1, o->getWorldTransform(), box->getHalfExtentsWithMargin());
            break;
        }
        case kKindBody: {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            if (b->colliders.empty()) break;
            for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
                const auto* box = static_cast<const btBoxShape*>(b->compound->getChildShape(i));
                Test(o, i, o->getWorldTransform() * b->compound->getChildTransform(i),
                     box->getHalfExtentsWithMargin());
            }
            break;
        }
        default:
            break;
    }
    return true;
}

void BoxRayCast::Test(const btCollisionObject* o, int part, const btTransform& xf, const btVector3& half) {
    btScalar tHit;
    btVector3 n;
    if (!RayBox(xf, half, from_, dir_, t, inside_, tHit, n)) return;
    if (object && tHit >= t) return;
    // Filtered before the hit is stored, so a box on an unwanted layer does not hide one behind
    // it. A part without a collider gets layer -1 and is dropped; the range check also keeps the
    // shift defined.
    if (layerMask_ != Physics::kAllLayers) {
        const Collider* c = ColliderOf(o, part);
        const int layer = c ? c->gameObject().layer : -1;
        if (layer < 0 || layer > 31 || !((static_cast<unsigned>(layerMask_) >> layer) & 1u)) return;
    }
    object = o;
    child = part;
    t = tHit;
    normal = n;
}

}  // namespace rl::physics_detail
