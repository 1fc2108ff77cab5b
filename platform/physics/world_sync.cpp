#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/core/gameobject.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/world_impl.h"

// Registration, and bringing Bullet up to date with the components: which collider and wheel belongs
// to which body, the bodies' shapes, masses, flags and teleports, and where the static colliders and
// triggers stand.
namespace rl::physics_detail {
namespace {

constexpr btScalar kDefaultMargin = 0.04f;

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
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
    // A box on the body's own object keeps the identity, which normalising leaves as it is.
    return {Scale(bodyScale, p), &box.transform() == &bodyT ? r : r.Normalized(),
            Abs(Scale(bodyScale, s)) * 0.5f};
}

// Bit for bit: cheaper than comparing as numbers. The answer differs only for NaN, which no key
// holds, and for a zero of the other sign, which reads as a move that then finds the same geometry.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0 && std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool HasNaN(Vec3 v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
bool HasNaN(Quat q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

PoseKey KeyOf(const BoxCollider& box) {
    PoseKey k;
    k.center = box.center;
    k.size = box.size;
    // NaN never compares equal: a pose with one is never found unchanged, so it keeps no key.
    if (HasNaN(k.center) || HasNaN(k.size)) return k;
    int depth = 0;
    for (const Transform* t = &box.transform(); t; t = t->parent()) {
        if (depth == PoseKey::kMax) return k;
        if (HasNaN(t->localPosition) || HasNaN(t->localRotation) || HasNaN(t->localScale)) return k;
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
    if (depth < 0 || !SameBits(center, box.center) || !SameBits(size, box.size)) return false;
    const Transform* t = &box.transform();
    for (int i = 0; i < depth; ++i, t = t->parent()) {
        const Level& l = levels[static_cast<std::size_t>(i)];
        if (l.t != t || !SameBits(l.p, t->localPosition) || !SameBits(l.r, t->localRotation) ||
            !SameBits(l.s, t->localScale))
            return false;
    }
    return t == nullptr;
}

Rigidbody* BodyAbove(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* rb = p->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// ---- joining and leaving

template <class C>
void WorldImpl::Join(C& c) {
    c.link_.world = PhysicsWorld::Get();
    if (c.link_.world) c.link_.world->impl().Add(&c);
}

template <class C>
void WorldImpl::Leave(C& c) {
    if (PhysicsWorld* w = std::exchange(c.link_.world, nullptr)) w->impl().Remove(&c);
}

template void WorldImpl::Join(Rigidbody&);
template void WorldImpl::Join(Collider&);
template void WorldImpl::Join(WheelCollider&);
template void WorldImpl::Leave(Rigidbody&);
template void WorldImpl::Leave(Collider&);
template void WorldImpl::Leave(WheelCollider&);

// ---- registration

void WorldImpl::Add(Rigidbody* rb) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = rb;
    rec->object = &rb->gameObject();
    rb->link_.rec = rec.get();
    bodyOf_.emplace(rec->object, rec.get());
    bodies_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::Remove(Rigidbody* rb) {
    auto it = FindRec(bodies_, rb->link_.rec);
    rb->link_.rec = nullptr;
    if (it == bodies_.end()) return;
    BodyRec* b = it->get();
    for (ColliderRec* c : b->colliders) c->body = nullptr;  // static from the next sync, unless re-homed
    for (WheelRec* w : b->wheels) {
        w->body = nullptr;
        w->wheel->grounded_ = false;
    }
    for (auto& c : colliders_) EraseOne(c->inside, b);
    if (b->body) RemoveObject(b->body.get());
    if (auto m = bodyOf_.find(b->object); m != bodyOf_.end() && m->second == b) bodyOf_.erase(m);
    bodies_.erase(it);
    // Another body on the same object (or none) takes over.
    for (auto& other : bodies_) bodyOf_.emplace(other->object, other.get());
    structureDirty_ = true;
}

void WorldImpl::Add(Collider* c) {
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    rec->box = dynamic_cast<BoxCollider*>(c);
    rec->trigger = c->isTrigger;
    c->link_.rec = rec.get();
    colliders_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::Remove(Collider* c) {
    auto it = FindRec(colliders_, c->link_.rec);
    c->link_.rec = nullptr;
    if (it == colliders_.end()) return;
    ColliderRec* rec = it->get();
    if (rec->body) {
        EraseOne(rec->body->colliders, rec);
        rec->body->shapeDirty = true;
    }
    DetachStandalone(*rec);
    colliders_.erase(it);
}

void WorldImpl::Add(WheelCollider* w) {
    auto rec = std::make_unique<WheelRec>();
    rec->wheel = w;
    w->link_.rec = rec.get();
    wheels_.push_back(std::move(rec));
    structureDirty_ = true;
}

void WorldImpl::Remove(WheelCollider* w) {
    auto it = FindRec(wheels_, w->link_.rec);
    w->link_.rec = nullptr;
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
    if (!StructureStale()) return;
    structureDirty_ = false;
    resolvedAt_ = Object::treeVersion();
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
    if (c.object) RemoveObject(c.object.get());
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
    auto* b = static_cast<BodyRec*>(rb->link_.rec);
    if (!b) return Vec3::zero();
    SyncBody(*b);
    return b->com;
}

float WorldImpl::SharedSprungMass(WheelCollider* w) {
    // Which wheels a body has changes only with registrations and the object tree: a collider
    // turning into a trigger re-homes colliders, never wheels.
    if (StructureStale()) ResolveStructure();
    const BodyRec* b = static_cast<WheelRec*>(w->link_.rec)->body;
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

void WorldImpl::SyncGeometry(int layerMask, bool triggers) {
    ResolveStructure();
    for (auto& b : bodies_) {
        if (b->colliders.empty()) continue;  // nothing of it to hit
        if (!b->body || b->shapeDirty || GeometryChanged(*b))
            RebuildBody(*b);
        else
            TeleportIfMoved(*b);
    }
    for (auto& c : colliders_) {
        // A collider the ray cannot hit may stand where it stood: the step moves it.
        if (c->trigger && !triggers) continue;
        if (layerMask != Physics::kAllLayers) {
            const int layer = c->collider->gameObject().layer;
            if (layer < 0 || layer > 31 || !((static_cast<unsigned>(layerMask) >> layer) & 1u)) continue;
        }
        SyncStandalone(*c);
    }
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
    if (b.body) RemoveObject(b.body.get());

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

}  // namespace rl::physics_detail
