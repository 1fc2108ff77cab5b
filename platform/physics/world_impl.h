#pragma once
// Inside the physics world: the Bullet objects behind the components. Only the physics sources
// include this; the public headers keep Bullet out of game code. The world's work is split by job:
//  - world_impl.cpp: the Bullet world and the fixed step in its order, and scene queries;
//  - world_sync.cpp: registration, and bringing Bullet up to date with the components;
//  - box_ray.cpp: the exact box ray caster the wheels and queries use;
//  - wheel_model.cpp: the tyre and suspension model, free of Bullet;
//  - world_triggers.cpp: which bodies entered which trigger, and telling them.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_model.h"

namespace rl {

class BoxCollider;
class Collider;
class GameObject;
class PhysicsWorld;
class Transform;
class WheelCollider;
struct RaycastHit;

namespace physics_detail {

// Collision filter groups. Static colliders and triggers never pair with each other; triggers pair
// only with bodies, and wheel rays skip triggers, so a trigger never takes a wheel off the ground.
enum : int {
    kGroupStatic = 1 << 0,
    kGroupBody = 1 << 1,
    kGroupTrigger = 1 << 2,
    kGroupQuery = 1 << 3,
};

// What a Bullet collision object's user index says it stands for.
enum Kind : int { kKindNone = 0, kKindStatic = 1, kKindTrigger = 2, kKindBody = 3 };

inline btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// A box as built into Bullet: its centre and rotation (in the world, or in its body's frame) and
// its half extents in metres.
struct BoxGeom {
    Vec3 pos;
    Quat rot;
    Vec3 half;
    friend bool operator==(const BoxGeom&, const BoxGeom&) = default;
};

// The local poses from a transform up to its root: a box whose transforms still read as its key
// has an unchanged world pose, found without the arithmetic of computing it. Deeper trees than kMax
// levels are always recomputed.
struct PoseKey {
    static constexpr int kMax = 4;
    struct Level {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
        friend bool operator==(const Level&, const Level&) = default;
    };
    std::array<Level, kMax> levels{};
    int depth = -1;  // -1: no key
    Vec3 center, size;
    // Whether the box's centre, size and transforms up to the root are still those of the key.
    bool Matches(const BoxCollider& box) const;
};

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    BoxCollider* box = nullptr;  // nullptr: a collider kind with no shape yet
    BodyRec* body = nullptr;     // the body it moves with; nullptr when standalone
    bool trigger = false;        // as built
    BoxGeom geom;                // as built
    PoseKey key;                 // standalone: of the transform the geometry was built from
    // Standalone colliders (static and triggers) own their shape and object.
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btVector3 aabbMin, aabbMax;    // standalone: the shape's bounds where the object stands
    std::vector<BodyRec*> inside;  // triggers: bodies inside after the latest step
};

struct WheelRec {
    WheelCollider* wheel = nullptr;
    BodyRec* body = nullptr;
    // Of the latest step: the mount and axes, and where the ray met the ground (if it did).
    WheelContact contact;
    const btCollisionObject* hitObject = nullptr;  // what the ray hit; nullptr in the air
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    GameObject* object = nullptr;
    std::vector<ColliderRec*> colliders;
    std::vector<WheelRec*> wheels;
    std::vector<std::unique_ptr<btBoxShape>> childShapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool shapeDirty = true;
    // As applied to Bullet.
    bool kinematic = false;
    float mass = -1;
    bool gravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 com;  // centre of mass in the object's axes, metres
    bool comExplicit = false;
    Vec3 pos;  // the object's pose as last written or seen
    Quat rot;
    btVector3 aabbMin, aabbMax;  // bounds before the step
};

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();

    // A physics component's life in the running engine's world (WorldLink): joined while enabled.
    template <class C>
    static void Join(C& component);
    template <class C>
    static void Leave(C& component);

    // Brings Bullet up to date with the components (structure, shapes, teleports) without stepping.
    void Sync();
    // The centre of mass the body has (or will have) with its current colliders.
    Vec3 CenterOfMass(Rigidbody* rb);
    // A registered wheel's share of its body's mass (the mass over the body's registered wheels),
    // as the step loads it.
    float SharedSprungMass(WheelCollider* w);

    void Step(float dt);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                 bool hitTriggers);

    Vec3 gravity() const { return V(world_->getGravity()); }
    void SetGravity(Vec3 g);
    std::int64_t steps() const { return steps_; }

private:
    struct TriggerEvent {
        Ref<Collider> trigger;
        Ref<Rigidbody> body;
    };

    // Registration (world_sync.cpp).
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);
    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(WheelCollider* w);
    void Remove(WheelCollider* w);

    // Bringing Bullet up to date with the components (world_sync.cpp).
    BodyRec* FindBody(GameObject* g) const;
    void ResolveStructure();
    void Rehome(ColliderRec& c, BodyRec* body);
    void DetachStandalone(ColliderRec& c);
    void SyncStandalone(ColliderRec& c);
    void SyncBody(BodyRec& b);
    // What a ray with this layer mask can hit, as it stands now: structure, shapes and poses,
    // none of the bodies' dynamics (the step brings those), no collider the ray cannot hit.
    void SyncGeometry(int layerMask, bool triggers);
    bool GeometryChanged(const BodyRec& b) const;
    void RebuildBody(BodyRec& b);
    void ApplyConstraints(BodyRec& b);
    void ApplyGravityFlag(BodyRec& b);
    void TeleportIfMoved(BodyRec& b);

    // The step (world_impl.cpp).
    void ApplyDragAndForces(BodyRec& b, float dt);
    void CastWheels(BodyRec& b);
    void DriveWheels(BodyRec& b, float dt);
    void WriteBack(BodyRec& b);

    // Triggers (world_triggers.cpp).
    void DetectTriggers();
    void FireTriggers();

    void RemoveObject(btCollisionObject* o);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btGhostPairCallback> ghostCallback_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btEmptyShape emptyShape_;

    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<std::unique_ptr<WheelRec>> wheels_;
    std::unordered_map<const GameObject*, BodyRec*> bodyOf_;
    bool structureDirty_ = false;
    // The object tree's version when the structure was last resolved: a wheel or collider moved to
    // another parent belongs to the body above it from then on.
    std::uint64_t resolvedAt_ = 0;
    bool StructureStale() const { return structureDirty_ || resolvedAt_ != Object::treeVersion(); }
    std::vector<TriggerEvent> events_;
    std::int64_t steps_ = 0;
};

// Bullet's limits on what the components ask for.
constexpr float kMinMass = 1e-4f;
constexpr float kMinHalfExtent = 1e-3f;
constexpr int kBodyMask = kGroupStatic | kGroupBody | kGroupTrigger | kGroupQuery;

// The nearest enabled Rigidbody on t's object or up its parents.
Rigidbody* BodyAbove(const Transform& t);

}  // namespace physics_detail
}  // namespace rl
