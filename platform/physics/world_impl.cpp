#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/trigger_receiver.h"
#include "platform/physics/wheel_collider.h"

namespace rl::physics_detail {
namespace {

constexpr float kMinMass = 1e-4f;
constexpr float kMinHalfExtent = 1e-3f;
constexpr float kMinRadius = 1e-3f;
constexpr float kMaxWheelSpin = 1000;  // rad/s: a wheel spun up in the air stops somewhere
constexpr btScalar kDefaultMargin = 0.04f;
constexpr int kBodyMask = kGroupStatic | kGroupBody | kGroupTrigger | kGroupQuery;

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Trigger pairs only tell which bodies are near a trigger; they need no contact points.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getUserIndex() == kKindTrigger || b->getUserIndex() == kKindTrigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The box in the body's frame, from the local transforms between the collider and the body only,
// so a moving body computes exactly the same value every step and only a real change rebuilds it.
BoxGeom RelativeGeom(const BoxCollider& box, const Transform& bodyT) {
    Vec3 p = box.center;
    Vec3 s = box.size;
    Quat r = Quat::identity();
    for (const Transform* t = &box.transform(); t && t != &bodyT; t = t->parent()) {
        p = t->localPosition + t->localRotation * Scale(t->localScale, p);
        r = t->localRotation * r;
        s = Scale(t->localScale, s);
    }
    Vec3 bodyScale = bodyT.lossyScale();
    return {Scale(bodyScale, p), r.Normalized(), Abs(Scale(bodyScale, s)) * 0.5f};
}

PoseKey KeyOf(const BoxCollider& box) {
    PoseKey k;
    k.center = box.center;
    k.size = box.size;
    int depth = 0;
    for (const Transform* t = &box.transform(); t; t = t->parent()) {
        if (depth == PoseKey::kMax) return k;
        k.levels[static_cast<std::size_t>(depth++)] = {t, t->localPosition, t->localRotation, t->localScale};
    }
    k.depth = depth;
    return k;
}

BoxGeom WorldGeom(const BoxCollider& box) {
    const Transform& t = box.transform();
    return {t.TransformPoint(box.center), t.rotation().Normalized(),
            Abs(Scale(t.lossyScale(), box.size)) * 0.5f};
}

std::unique_ptr<btBoxShape> MakeBox(Vec3 half) {
    Vec3 h{std::max(half.x, kMinHalfExtent), std::max(half.y, kMinHalfExtent),
           std::max(half.z, kMinHalfExtent)};
    auto shape = std::make_unique<btBoxShape>(Bt(h));
    // Bullet keeps the margin inside the box; thin boxes need a thinner one to keep their size.
    shape->setMargin(std::min(kDefaultMargin, std::min({h.x, h.y, h.z}) * 0.5f));
    return shape;
}

// Diagonal inertia of boxes sharing a mass by volume, about the centre of mass, in the body's axes.
// Products of inertia are dropped: Bullet takes a diagonal tensor.
btVector3 BoxesInertia(const std::vector<ColliderRec*>& colliders, Vec3 com, float mass) {
    float volume = 0;
    for (const ColliderRec* c : colliders) volume += 8 * c->geom.half.x * c->geom.half.y * c->geom.half.z;
    if (colliders.empty() || volume <= 0) return btVector3(mass, mass, mass) / 6;  // a unit cube
    btVector3 sum(0, 0, 0);
    for (const ColliderRec* c : colliders) {
        const Vec3 h = c->geom.half;
        const float m = mass * 8 * h.x * h.y * h.z / volume;
        const float own[3] = {m / 3 * (h.y * h.y + h.z * h.z), m / 3 * (h.x * h.x + h.z * h.z),
                              m / 3 * (h.x * h.x + h.y * h.y)};
        const Vec3 axes[3] = {c->geom.rot * Vec3::right(), c->geom.rot * Vec3::up(),
                              c->geom.rot * Vec3::forward()};
        const Vec3 d = c->geom.pos - com;
        const float d2 = Dot(d, d);
        const float dc[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i) {
            float v = m * (d2 - dc[i] * dc[i]);
            for (int k = 0; k < 3; ++k) {
                const float a[3] = {axes[k].x, axes[k].y, axes[k].z};
                v += a[i] * a[i] * own[k];
            }
            sum[i] += v;
        }
    }
    return sum;
}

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

// Ray against an oriented box (slab test in the box's frame). A ray that starts inside hits at
// once when `inside` is set (a wheel pressed into the ground still pushes), else not at all.
bool RayBox(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& dir,
            btScalar maxT, bool inside, btScalar& tHit, btVector3& normal) {
    const btVector3 o = xf.invXform(from);
    const btVector3 d = xf.getBasis().transpose() * dir;
    btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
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

// The nearest box along a ray, over Bullet's broadphase. Bullet's own convex ray tests lose long
// boxes (a 4 km track) in single precision; every shape here is a box, so rays are cast exactly.
class BoxRayCast : public btBroadphaseRayCallback {
public:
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
    bool process(const btBroadphaseProxy* proxy) override {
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
    bool hasHit() const { return object != nullptr; }

    const btCollisionObject* object = nullptr;
    int child = -1;
    btScalar t;
    btVector3 normal{0, 1, 0};

private:
    void Test(const btCollisionObject* o, int part, const btTransform& xf, const btVector3& half) {
        btScalar tHit;
        btVector3 n;
        if (!RayBox(xf, half, from_, dir_, t, inside_, tHit, n)) return;
        if (object && tHit >= t) return;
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

    btVector3 from_, dir_;
    int groups_;
    const btCollisionObject* skip_;
    int layerMask_;
    bool inside_;
};

btVector3 VelocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* rb = o ? btRigidBody::upcast(o) : nullptr;
    if (!rb) return {0, 0, 0};
    return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
}

template <class T>
void EraseOne(std::vector<T*>& v, const T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

template <class Rec>
auto FindRec(std::vector<std::unique_ptr<Rec>>& recs, const void* key) {
    return std::find_if(recs.begin(), recs.end(), [&](const auto& r) { return r.get() == key; });
}

}  // namespace

bool PoseKey::Matches(const BoxCollider& box) const {
    if (depth < 0 || center != box.center || size != box.size) return false;
    const Transform* t = &box.transform();
    for (int i = 0; i < depth; ++i, t = t->parent()) {
        const Level& l = levels[static_cast<std::size_t>(i)];
        if (l.t != t || l.p != t->localPosition || l.r != t->localRotation || l.s != t->localScale)
            return false;
    }
    return t == nullptr;
}

Rigidbody* BodyAbove(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* rb = p->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      ghostCallback_(std::make_unique<btGhostPairCallback>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())) {
    dispatcher_->setNearCallback(NearCallback);
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders and triggers update their bounds themselves, when they move.
    world_->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    // Bullet's world touches the objects still in it when it goes: take them out first.
    for (auto& b : bodies_)
        if (b->body) Remove(b->body.get());
    for (auto& c : colliders_)
        if (c->object) Remove(c->object.get());
}

void WorldImpl::Remove(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    if (auto* rb = btRigidBody::upcast(o))
        world_->removeRigidBody(rb);
    else
        world_->removeCollisionObject(o);
}

void WorldImpl::SetGravity(Vec3 g) {
    world_->setGravity(Bt(g));
}

// ---- registration

void WorldImpl::AddBody(Rigidbody* rb) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = rb;
    rec->object = &rb->gameObject();
    rb->rec_ = rec.get();
    bodyOf_.emplace(rec->object, rec.get());
    bodies_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::RemoveBody(Rigidbody* rb) {
    auto it = FindRec(bodies_, rb->rec_);
    rb->rec_ = nullptr;
    if (it == bodies_.end()) return;
    BodyRec* b = it->get();
    for (ColliderRec* c : b->colliders) c->body = nullptr;  // static from the next sync, unless re-homed
    for (WheelRec* w : b->wheels) {
        w->body = nullptr;
        w->wheel->grounded_ = false;
    }
    for (auto& c : colliders_) EraseOne(c->inside, b);
    if (b->body) Remove(b->body.get());
    if (auto m = bodyOf_.find(b->object); m != bodyOf_.end() && m->second == b) bodyOf_.erase(m);
    bodies_.erase(it);
    // Another body on the same object (or none) takes over.
    for (auto& other : bodies_) bodyOf_.emplace(other->object, other.get());
    structureDirty_ = true;
}

void WorldImpl::AddCollider(Collider* c) {
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    rec->box = dynamic_cast<BoxCollider*>(c);
    rec->trigger = c->isTrigger;
    c->rec_ = rec.get();
    colliders_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::RemoveCollider(Collider* c) {
    auto it = FindRec(colliders_, c->rec_);
    c->rec_ = nullptr;
    if (it == colliders_.end()) return;
    ColliderRec* rec = it->get();
    if (rec->body) {
        EraseOne(rec->body->colliders, rec);
        rec->body->shapeDirty = true;
    }
    DetachStandalone(*rec);
    colliders_.erase(it);
}

void WorldImpl::AddWheel(WheelCollider* w) {
    auto rec = std::make_unique<WheelRec>();
    rec->wheel = w;
    w->rec_ = rec.get();
    wheels_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::RemoveWheel(WheelCollider* w) {
    auto it = FindRec(wheels_, w->rec_);
    w->rec_ = nullptr;
    if (it == wheels_.end()) return;
    if ((*it)->body) EraseOne((*it)->body->wheels, it->get());
    wheels_.erase(it);
}

// ---- structure: which collider and wheel belongs to which body

BodyRec* WorldImpl::FindBody(GameObject* g) const {
    for (Transform* t = &g->transform(); t; t = t->parent())
        if (auto it = bodyOf_.find(&t->gameObject()); it != bodyOf_.end()) return it->second;
    return nullptr;
}

void WorldImpl::ResolveStructure() {
    for (auto& c : colliders_)
        if (c->collider->isTrigger != c->trigger) structureDirty_ = true;
    if (!structureDirty_) return;
    structureDirty_ = false;
    for (auto& w : wheels_) {
        BodyRec* b = FindBody(&w->wheel->gameObject());
        if (b == w->body) continue;
        if (w->body) EraseOne(w->body->wheels, w.get());
        w->body = b;
        if (b) b->wheels.push_back(w.get());
    }
    for (auto& c : colliders_) {
        const bool trigger = c->collider->isTrigger;
        BodyRec* want = (trigger || !c->box) ? nullptr : FindBody(&c->collider->gameObject());
        if (want != c->body || trigger != c->trigger) Rehome(*c, want);
    }
}

void WorldImpl::Rehome(ColliderRec& c, BodyRec* body) {
    if (c.body) {
        EraseOne(c.body->colliders, &c);
        c.body->shapeDirty = true;
        c.body = nullptr;
    }
    DetachStandalone(c);
    c.trigger = c.collider->isTrigger;
    if (body) {
        c.body = body;
        body->colliders.push_back(&c);
        body->shapeDirty = true;
    }
}

void WorldImpl::DetachStandalone(ColliderRec& c) {
    if (c.object) Remove(c.object.get());
    c.object.reset();
    c.shape.reset();
    c.inside.clear();
    c.key.depth = -1;
}

// ---- bringing Bullet up to date

void WorldImpl::Sync() {
    ResolveStructure();
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& c : colliders_) SyncStandalone(*c);
}

Vec3 WorldImpl::CenterOfMass(Rigidbody* rb) {
    // Only this body's colliders decide it: the rest of the world stays for the next step.
    ResolveStructure();
    auto* b = static_cast<BodyRec*>(rb->rec_);
    if (!b) return Vec3::zero();
    SyncBody(*b);
    return b->com;
}

float WorldImpl::SharedSprungMass(WheelCollider* w) {
    // Which wheels a body has changes only with registrations: a collider turning into a trigger
    // re-homes colliders, never wheels.
    if (structureDirty_) ResolveStructure();
    const BodyRec* b = static_cast<WheelRec*>(w->rec_)->body;
    return b && !b->wheels.empty() ? std::max(b->rb->mass, 0.0f) / static_cast<float>(b->wheels.size()) : 0;
}

void WorldImpl::SyncStandalone(ColliderRec& c) {
    if (c.body || !c.box) return;
    if (c.object && c.key.Matches(*c.box)) return;
    c.key = KeyOf(*c.box);
    const BoxGeom g = WorldGeom(*c.box);
    if (c.object && g == c.geom) return;
    const btTransform xf(Bt(g.rot), Bt(g.pos));
    if (c.object && g.half == c.geom.half) {
        c.geom = g;
        c.object->setWorldTransform(xf);
        c.shape->getAabb(xf, c.aabbMin, c.aabbMax);
        world_->updateSingleAabb(c.object.get());
        return;
    }
    DetachStandalone(c);
    c.geom = g;
    c.shape = MakeBox(g.half);
    if (c.trigger)
        c.object = std::make_unique<btPairCachingGhostObject>();
    else
        c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(xf);
    c.shape->getAabb(xf, c.aabbMin, c.aabbMax);
    o.setUserIndex(c.trigger ? kKindTrigger : kKindStatic);
    o.setUserPointer(&c);
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Not active: Bullet then leaves its bounds alone, and the code above updates them on a move.
    o.setActivationState(ISLAND_SLEEPING);
    if (c.trigger)
        world_->addCollisionObject(&o, kGroupTrigger, kGroupBody | kGroupQuery);
    else
        world_->addCollisionObject(&o, kGroupStatic, kGroupBody | kGroupQuery);
}

void WorldImpl::SyncBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    const bool comChanged = rb.comSet_ != b.comExplicit || (rb.comSet_ && rb.comExplicit_ != b.com);
    if (!b.body || b.shapeDirty || rb.isKinematic != b.kinematic || rb.mass != b.mass || comChanged ||
        GeometryChanged(b)) {
        RebuildBody(b);
        return;
    }
    if (rb.useGravity != b.gravity) ApplyGravityFlag(b);
    if (rb.constraints != b.constraints) ApplyConstraints(b);
    TeleportIfMoved(b);
    if (rb.velocityDirty_) {
        rb.velocityDirty_ = false;
        b.body->setLinearVelocity(Bt(rb.velocity_) * b.body->getLinearFactor());
        b.body->setAngularVelocity(Bt(rb.angularVelocity_) * b.body->getAngularFactor());
    }
}

bool WorldImpl::GeometryChanged(const BodyRec& b) const {
    const Transform& t = b.object->transform();
    return std::any_of(b.colliders.begin(), b.colliders.end(),
                       [&](const ColliderRec* c) { return RelativeGeom(*c->box, t) != c->geom; });
}

void WorldImpl::RebuildBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = b.object->transform();
    if (b.body) Remove(b.body.get());

    float volume = 0;
    Vec3 centroid;
    for (ColliderRec* c : b.colliders) {
        c->geom = RelativeGeom(*c->box, t);
        const float v = 8 * c->geom.half.x * c->geom.half.y * c->geom.half.z;
        volume += v;
        centroid += c->geom.pos * v;
    }
    b.com = rb.comSet_ ? rb.comExplicit_ : (volume > 0 ? centroid / volume : Vec3::zero());
    b.comExplicit = rb.comSet_;
    rb.comInUse_ = b.com;

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    for (ColliderRec* c : b.colliders) {
        auto shape = MakeBox(c->geom.half);
        shape->setUserPointer(c);
        compound->addChildShape(btTransform(Bt(c->geom.rot), Bt(c->geom.pos - b.com)), shape.get());
        shapes.push_back(std::move(shape));
    }
    btCollisionShape* shape =
        b.colliders.empty() ? static_cast<btCollisionShape*>(&emptyShape_) : compound.get();

    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    const float mass = b.kinematic ? 0 : std::max(rb.mass, kMinMass);
    const btVector3 inertia = b.kinematic ? btVector3(0, 0, 0) : BoxesInertia(b.colliders, b.com, mass);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
        // Cars must never fall asleep at the start line; nothing else in a race rests long enough to gain.
        b.body->setActivationState(DISABLE_DEACTIVATION);
        // Gyroscopic terms would turn a body about axes its constraints freeze.
        b.body->setFlags(0);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.compound = std::move(compound);  // the old shapes go only now that the body holds the new one
    b.childShapes = std::move(shapes);
    b.shapeDirty = false;

    b.pos = t.position();
    b.rot = t.rotation();
    const btTransform xf(Bt(b.rot), Bt(b.pos + b.rot * b.com));
    b.body->setWorldTransform(xf);
    b.body->setInterpolationWorldTransform(xf);
    b.body->updateInertiaTensor();
    rb.velocityDirty_ = false;
    const btVector3 v = b.kinematic ? btVector3(0, 0, 0) : Bt(rb.velocity_);
    const btVector3 w = b.kinematic ? btVector3(0, 0, 0) : Bt(rb.angularVelocity_);
    b.body->setLinearVelocity(v);
    b.body->setAngularVelocity(w);
    b.body->setInterpolationLinearVelocity(v);
    b.body->setInterpolationAngularVelocity(w);
    ApplyConstraints(b);  // zeroes the frozen parts of the velocity
    world_->addRigidBody(b.body.get(), kGroupBody, kBodyMask);
    ApplyGravityFlag(b);  // adding a body gives it the world's gravity
}

void WorldImpl::ApplyGravityFlag(BodyRec& b) {
    b.gravity = b.rb->useGravity;
    int flags = b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!b.gravity) flags |= BT_DISABLE_WORLD_GRAVITY;
    b.body->setFlags(flags);
    b.body->setGravity(b.gravity ? world_->getGravity() : btVector3(0, 0, 0));
}

void WorldImpl::ApplyConstraints(BodyRec& b) {
    using C = RigidbodyConstraints;
    const C c = b.rb->constraints;
    b.constraints = c;
    auto free = [c](C bit) { return HasAll(c, bit) ? btScalar(0) : btScalar(1); };
    const btVector3 lin(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ));
    const btVector3 ang(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ));
    b.body->setLinearFactor(lin);
    b.body->setAngularFactor(ang);
    b.body->setLinearVelocity(b.body->getLinearVelocity() * lin);
    b.body->setAngularVelocity(b.body->getAngularVelocity() * ang);
    b.rb->velocity_ = V(b.body->getLinearVelocity());
    b.rb->angularVelocity_ = V(b.body->getAngularVelocity());
}

void WorldImpl::TeleportIfMoved(BodyRec& b) {
    const Transform& t = b.object->transform();
    const Vec3 p = t.position();
    const Quat r = t.rotation();
    if (p == b.pos && r == b.rot) return;
    b.pos = p;
    b.rot = r;
    const btTransform xf(Bt(r), Bt(p + r * b.com));
    b.body->setWorldTransform(xf);
    // A kinematic body keeps its previous pose there: Bullet takes its velocity from the move.
    if (!b.kinematic) b.body->setInterpolationWorldTransform(xf);
    world_->updateSingleAabb(b.body.get());
}

// ---- the step

void WorldImpl::ApplyDragAndForces(BodyRec& b, float dt) {
    Rigidbody& rb = *b.rb;
    if (b.kinematic) {
        rb.pendingForce_ = rb.pendingTorque_ = rb.pendingImpulse_ = rb.pendingAngularImpulse_ =
            rb.pendingAngularVelocityChange_ = Vec3::zero();
        return;
    }
    btRigidBody& body = *b.body;
    const btScalar keep = std::clamp(1 - rb.drag * dt, 0.0f, 1.0f);
    const btScalar keepAngular = std::clamp(1 - rb.angularDrag * dt, 0.0f, 1.0f);
    body.setLinearVelocity(body.getLinearVelocity() * keep * body.getLinearFactor());
    body.setAngularVelocity((body.getAngularVelocity() * keepAngular + Bt(rb.pendingAngularVelocityChange_)) *
                            body.getAngularFactor());
    body.applyCentralForce(Bt(rb.pendingForce_));
    body.applyTorque(Bt(rb.pendingTorque_));
    body.applyCentralImpulse(Bt(rb.pendingImpulse_));
    body.applyTorqueImpulse(Bt(rb.pendingAngularImpulse_));
    rb.pendingForce_ = rb.pendingTorque_ = rb.pendingImpulse_ = rb.pendingAngularImpulse_ =
        rb.pendingAngularVelocityChange_ = Vec3::zero();
}

void WorldImpl::CastWheels(BodyRec& b) {
    for (WheelRec* w : b.wheels) {
        WheelCollider& wc = *w->wheel;
        const Transform& t = wc.transform();
        const Vec3 mount = t.TransformPoint(wc.center);
        w->rot = t.rotation();
        const Vec3 up = w->rot * Vec3::up();
        w->mount = Bt(mount);
        w->up = Bt(up);
        const float travel = std::max(0.0f, wc.suspensionDistance);
        const float length = travel + std::max(kMinRadius, wc.radius);
        const btVector3 from = Bt(mount), down = Bt(-up);
        BoxRayCast ray(from, down, length, kGroupStatic | kGroupBody, b.body.get(), Physics::kAllLayers,
                       true);
        broadphase_->rayTest(from, from + down * length, ray);
        wc.grounded_ = ray.hasHit();
        if (ray.hasHit()) {
            wc.travel_ = ray.t - std::max(kMinRadius, wc.radius);
            w->hitObject = ray.object;
            w->hitPoint = from + down * ray.t;
            w->hitNormal = ray.normal;
            wc.hit_.collider = const_cast<Collider*>(ColliderOf(ray.object, ray.child));
        } else {
            wc.travel_ = travel;
            w->hitObject = nullptr;
            wc.hit_ = {};
        }
    }
}

void WorldImpl::DriveWheels(BodyRec& b, float dt) {
    if (b.kinematic || b.wheels.empty()) return;
    btRigidBody& body = *b.body;
    const btVector3 com = body.getCenterOfMassPosition();
    const float g = b.gravity ? world_->getGravity().length() : 0;
    const float shared = std::max(b.rb->mass, kMinMass) / static_cast<float>(b.wheels.size());
    const auto grounded = static_cast<float>(std::count_if(
        b.wheels.begin(), b.wheels.end(), [](const WheelRec* w) { return w->wheel->grounded_; }));
    for (WheelRec* w : b.wheels) {
        WheelCollider& wc = *w->wheel;
        const float r = std::max(kMinRadius, wc.radius);
        if (!wc.grounded_) {
            // In the air the wheel spins up under its motor and down under its brake.
            const float inertia = 0.5f * std::max(wc.mass, kMinMass) * r * r;
            float omega = wc.angularVelocity_ + wc.motorTorque / inertia * dt;
            const float brake = std::max(0.0f, wc.brakeTorque) / inertia * dt;
            omega = std::abs(omega) <= brake ? 0 : omega - std::copysign(brake, omega);
            wc.angularVelocity_ = std::clamp(omega, -kMaxWheelSpin, kMaxWheelSpin);
        } else {
            const Quat rot = w->rot;
            const btVector3& up = w->up;
            const btVector3& mount = w->mount;
            const float travel = std::max(0.0f, wc.suspensionDistance);
            const JointSpring& s = wc.suspensionSpring;
            const float sprung = wc.sprungMassSet_ > 0 ? wc.sprungMassSet_ : shared;

            // Suspension along the wheel's up axis, never pulling the car down. The compression
            // changes only as the mount nears the ground: a tilted car rolling along the track
            // moves along its suspension axis but does not compress it.
            const btVector3& n = w->hitNormal;
            const float compression = travel - wc.travel_;
            const btVector3 vMount =
                body.getVelocityInLocalPoint(mount - com) - VelocityAt(w->hitObject, mount);
            const float compressing = -vMount.dot(n) / std::max(btScalar(0.1f), up.dot(n));
            const float load =
                std::max(0.0f, sprung * g + s.spring * (compression - s.targetPosition * travel) +
                                   s.damper * compressing);

            // Tyre axes on the ground (unsteered, the wheel's own forward: no turn to compute).
            const Quat steered = wc.steerAngle == 0 ? rot : rot * Quat::AngleAxis(wc.steerAngle, Vec3::up());
            btVector3 fwd = Bt(steered * Vec3::forward());
            btVector3 along = fwd - n * fwd.dot(n);
            along = along.length2() > 1e-8f ? along.normalized() : fwd;
            const btVector3 side = n.cross(along);
            const btVector3 at = w->hitPoint + up * wc.forceAppPointDistance;
            const btVector3 vContact =
                body.getVelocityInLocalPoint(w->hitPoint - com) - VelocityAt(w->hitObject, w->hitPoint);
            const float vLong = vContact.dot(along), vLat = vContact.dot(side);

            // Each grounded wheel takes its share of stopping the slip within the step.
            const float mLong = 1 / (body.computeImpulseDenominator(at, along) * grounded);
            const float mLat = 1 / (body.computeImpulseDenominator(at, side) * grounded);
            const float brakeMax = std::max(0.0f, wc.brakeTorque) / r;
            const float brake = std::clamp(-vLong * mLong / dt, -brakeMax, brakeMax);
            const float gripLong = std::max(0.0f, wc.forwardFriction) * load;
            const float gripLat = std::max(0.0f, wc.sidewaysFriction) * load;
            const float fLong = std::clamp(wc.motorTorque / r + brake, -gripLong, gripLong);
            const float fLat = std::clamp(-vLat * mLat / dt, -gripLat, gripLat);

            const btVector3 force = up * load + along * fLong + side * fLat;
            body.applyForce(force, at - com);
            if (auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(w->hitObject));
                other && !other->isStaticOrKinematicObject())
                other->applyForce(-force, at - other->getCenterOfMassPosition());

            wc.angularVelocity_ = vLong / r;
            wc.hit_.point = V(w->hitPoint);
            wc.hit_.normal = V(n);
            wc.hit_.forwardDir = V(along);
            wc.hit_.sidewaysDir = V(side);
            wc.hit_.force = load;
        }
        wc.rpm_ = wc.angularVelocity_ * 60 / (2 * kPi);
        wc.spinDegrees_ = std::fmod(wc.spinDegrees_ + wc.angularVelocity_ * dt * kRad2Deg, 360.0f);
        if (wc.spinDegrees_ < 0) wc.spinDegrees_ += 360;
    }
}

void WorldImpl::WriteBack(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    rb.velocity_ = V(body.getLinearVelocity());
    rb.angularVelocity_ = V(body.getAngularVelocity());
    if (b.kinematic) return;
    const btTransform& xf = body.getWorldTransform();
    const Quat r = Q(xf.getRotation());
    Transform& t = b.object->transform();
    t.SetRotation(r);
    t.SetPosition(V(xf.getOrigin()) - r * b.com);
    // What the transform reads back, so that only a change by game code counts as a teleport.
    b.pos = t.position();
    b.rot = t.rotation();
}

void WorldImpl::Step(float dt) {
    Sync();
    for (auto& b : bodies_) ApplyDragAndForces(*b, dt);
    for (auto& b : bodies_) {
        if (b->wheels.empty()) continue;
        CastWheels(*b);
        DriveWheels(*b, dt);
    }
    for (auto& b : bodies_)
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), b->aabbMin, b->aabbMax);
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    for (auto& b : bodies_) {
        WriteBack(*b);
        world_->updateSingleAabb(b->body.get());  // queries before the next step see the new pose
    }
    DetectTriggers();
    FireTriggers();
}

// ---- triggers

// A body is inside a trigger while its bounds, swept from before to after the step, overlap the
// trigger's bounds: exact for the track's axis-aligned zones, and no body is fast enough to jump one.
void WorldImpl::DetectTriggers() {
    std::vector<BodyRec*> now;
    for (auto& c : colliders_) {
        if (!c->trigger || !c->object) continue;
        auto& ghost = static_cast<btPairCachingGhostObject&>(*c->object);
        const btVector3 &tMin = c->aabbMin, &tMax = c->aabbMax;
        now.clear();
        for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
            const btCollisionObject* o = ghost.getOverlappingObject(i);
            if (o->getUserIndex() != kKindBody) continue;
            auto* b = static_cast<BodyRec*>(o->getUserPointer());
            if (b->colliders.empty()) continue;
            btVector3 bMin, bMax;
            b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), bMin, bMax);
            bMin.setMin(b->aabbMin);
            bMax.setMax(b->aabbMax);
            if (TestAabbAgainstAabb2(tMin, tMax, bMin, bMax)) now.push_back(b);
        }
        for (BodyRec* b : now)
            if (std::find(c->inside.begin(), c->inside.end(), b) == c->inside.end())
                events_.push_back({c->collider, b->rb});
        c->inside.assign(now.begin(), now.end());
    }
}

void WorldImpl::FireTriggers() {
    std::vector<TriggerEvent> events;
    events.swap(events_);
    for (const TriggerEvent& e : events) {
        Collider* trigger = e.trigger.alive();
        Rigidbody* rb = e.body.alive();
        if (!trigger || !rb) continue;
        GameObject& car = rb->gameObject();
        GameObject& zone = trigger->gameObject();
        Trace::Emit("zone", {{"car", car.name}, {"tag", zone.tag}, {"name", zone.name}});
        std::vector<Ref<Component>> receivers;
        for (auto& comp : car.components())
            if (dynamic_cast<TriggerReceiver*>(comp.get())) receivers.emplace_back(comp.get());
        for (const Ref<Component>& r : receivers) {
            Component* comp = r.alive();
            Collider* still = e.trigger.alive();
            if (comp && still) dynamic_cast<TriggerReceiver*>(comp)->OnTriggerEnter(*still);
        }
    }
}

// ---- queries

bool WorldImpl::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                        bool hitTriggers) {
    if (hit) *hit = {};
    const Vec3 dir = direction.Normalized();
    const float length = std::min(maxDistance, Physics::kMaxRayDistance);
    if (dir == Vec3::zero() || !(length > 0)) return false;
    Sync();
    const btVector3 from = Bt(origin), along = Bt(dir);
    BoxRayCast ray(from, along, length, kGroupStatic | kGroupBody | (hitTriggers ? kGroupTrigger : 0),
                   nullptr, layerMask, false);
    broadphase_->rayTest(from, from + along * length, ray);
    if (!ray.hasHit()) return false;
    if (hit) {
        hit->point = V(from + along * ray.t);
        hit->normal = V(ray.normal);
        hit->distance = ray.t;
        hit->collider = const_cast<Collider*>(ColliderOf(ray.object, ray.child));
        if (ray.object->getUserIndex() == kKindBody)
            hit->rigidbody = static_cast<const BodyRec*>(ray.object->getUserPointer())->rb;
    }
    return true;
}

}  // namespace rl::physics_detail
