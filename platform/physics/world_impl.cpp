/*
 * Builds the Bullet world, advances it one fixed step at a time and answers ray queries between
 * steps. The records in bodies_, colliders_ and wheels_ carry state from one stage of a step to
 * the next: CastWheels leaves each wheel's contact for DriveWheels, and WriteBack stores the pose
 * the next sync compares with the transform. Tyre forces only accumulate on the bodies until
 * Bullet integrates them, so the wheel stages must run before stepSimulation. Raycast brings only
 * geometry up to date, leaving dynamics to the step.
 */
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/physics/box_ray.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_model.h"

// The Bullet world and the fixed step in its order (each step: sync, forces, wheels, Bullet, write
// back, triggers), and scene queries.
namespace rl::physics_detail {
namespace {

// Trigger pairs only tell which bodies are near a trigger; they need no contact points.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Returning here skips contact generation only; the overlapping pair itself stays in the
    // broadphase's cache.
    if (a->getUserIndex() == kKindTrigger || b->getUserIndex() == kKindTrigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Velocity of a world-space point carried by `o`, spin included. A null object, or one that is not
// a rigid body such as a static collider, counts as standing still.
btVector3 VelocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* rb = o ? btRigidBody::upcast(o) : nullptr;
    if (!rb) return {0, 0, 0};
    return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
}

}  // namespace

WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      ghostCallback_(std::make_unique<btGhostPairCallback>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())) {
    dispatcher_->setNearCallback(NearCallback);
    // Ghost objects learn of their overlaps through this callback; without it a trigger's own pair
    // list would stay empty.
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders and triggers update their bounds themselves, when they move.
    world_->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    // Bullet's world touches the objects still in it when it goes: take them out first. Components
    // still registered (on objects that outlive the engine) are cut loose.
    for (auto& b : bodies_) {
        // A body registered but never synced has no Bullet object yet.
        if (b->body) RemoveObject(b->body.get());
        // With the link empty, a later Leave finds no world and does nothing.
        b->rb->link_ = {};
    }
    for (auto& c : colliders_) {
        if (c->object) RemoveObject(c->object.get());
        c->collider->link_ = {};
    }
    for (auto& w : wheels_) {
        w->wheel->link_ = {};
        w->wheel->grounded_ = false;
    }
}

void WorldImpl::RemoveObject(btCollisionObject* o) {
    // The handle exists only while the object is in the world, so removing twice is harmless.
    if (!o->getBroadphaseHandle()) return;
    if (auto* rb = btRigidBody::upcast(o))
        world_->removeRigidBody(rb);
    else
        world_->removeCollisionObject(o);
}

void WorldImpl::SetGravity(Vec3 g) {
    // Bullet passes the new value on to the active bodies already added, except those flagged to
    // ignore world gravity.
    world_->setGravity(Bt(g));
}

// ---- the step

void WorldImpl::ApplyDragAndForces(BodyRec& b, float dt) {
    Rigidbody& rb = *b.rb;
    // Whatever was queued on a kinematic body is dropped, so it cannot burst out when the body
    // turns dynamic.
    if (b.kinematic) {
        rb.pendingForce_ = rb.pendingTorque_ = rb.pendingImpulse_ = rb.pendingAngularImpulse_ =
            rb.pendingAngularVelocityChange_ = Vec3::zero();
        return;
    }
    btRigidBody& body = *b.body;
    // The share of velocity kept this step. Drag 0.5 at dt 0.02 keeps 0.99; drag 60 would give
    // -0.2, and the clamp makes that a stop instead of a reversal.
    const btScalar keep = std::clamp(1 - rb.drag * dt, 0.0f, 1.0f);
    const btScalar keepAngular = std::clamp(1 - rb.angularDrag * dt, 0.0f, 1.0f);
    body.setLinearVelocity(body.getLinearVelocity() * keep * body.getLinearFactor());
    // The queued change is added after damping, so drag does not shrink it in the step it arrives.
    body.setAngularVelocity((body.getAngularVelocity() * keepAngular + Bt(rb.pendingAngularVelocityChange_)) *
                            body.getAngularFactor());
    // Forces and torques wait for Bullet's integration, while impulses change the velocity at
    // once, so the wheels already feel them this step.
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
        WheelContact& c = w->contact;
        c.mount = t.TransformPoint(wc.center);
        c.rotation = t.rotation();
        c.up = c.rotation * Vec3::up();
        const Vec3 up = c.up;
        const float travel = std::max(0.0f, wc.suspensionDistance);
        // The ray reaches the tyre's bottom at full droop. With suspension 0.2 and radius 0.3 it
        // is 0.5 long: a hit at 0.4 gives travel 0.1, a miss gives 0.2.
        const float length = travel + std::max(kMinRadius, wc.radius);
        const btVector3 from = Bt(c.mount), down = Bt(-up);
        BoxRayCast ray(from, down, length, kGroupStatic | kGroupBody, b.body.get(), Physics::kAllLayers,
                       true);
        broadphase_->rayTest(from, from + down * length, ray);
        wc.grounded_ = ray.hasHit();
        if (ray.hasHit()) {
            // Goes negative when the ground is nearer to the mount than the radius.
            wc.travel_ = ray.t - std::max(kMinRadius, wc.radius);
            w->hitObject = ray.object;
            c.point = V(from + down * ray.t);
            c.normal = V(ray.normal);
            wc.hit_.collider = const_cast<Collider*>(ColliderOf(ray.object, ray.child));
        } else {
            wc.travel_ = travel;
            w->hitObject = nullptr;
            wc.hit_ = {};
        }
        c.travel = wc.travel_;
    }
}

void WorldImpl::DriveWheels(BodyRec& b, float dt) {
    if (b.kinematic || b.wheels.empty()) return;
    btRigidBody& body = *b.body;
    const btVector3 com = body.getCenterOfMassPosition();
    // One snapshot serves all the wheels, so each sees the car as it moved at the start of the
    // step, whatever their order.
    WheelBody car;
    car.centerOfMass = V(com);
    car.velocity = V(body.getLinearVelocity());
    car.angularVelocity = V(body.getAngularVelocity());
    car.inverseMass = body.getInvMass();
    for (int i = 0; i < 3; ++i) car.inverseInertia[i] = V(body.getInvInertiaTensorWorld()[i]);
    car.gravity = b.gravity ? world_->getGravity().length() : 0;
    car.groundedWheels = static_cast<float>(std::count_if(
        b.wheels.begin(), b.wheels.end(), [](const WheelRec* w) { return w->wheel->grounded_; }));
    // Shared over all the wheels, airborne ones included: 1200 kg on four wheels is 300 kg each
    // even with two off the ground.
    const float shared = std::max(b.rb->mass, kMinMass) / static_cast<float>(b.wheels.size());
    for (WheelRec* w : b.wheels) {
        WheelCollider& wc = *w->wheel;
        WheelContact* contact = wc.grounded_ ? &w->contact : nullptr;
        if (contact) {
            contact->groundVelocityAtMount = V(VelocityAt(w->hitObject, Bt(contact->mount)));
            contact->groundVelocityAtPoint = V(VelocityAt(w->hitObject, Bt(contact->point)));
        }
        const float sprung = wc.sprungMassSet_ > 0 ? wc.sprungMassSet_ : shared;
        const WheelStep step =
            StepWheel(wc, sprung, {wc.angularVelocity_, wc.spinDegrees_, wc.rpm_}, contact, car, dt);
        // Spin is stored before the grounded check, so a wheel in the air keeps its state too.
        wc.angularVelocity_ = step.spin.angularVelocity;
        wc.spinDegrees_ = step.spin.degrees;
        wc.rpm_ = step.spin.rpm;
        if (!step.grounded) continue;
        const btVector3 force = Bt(step.force), at = Bt(step.at);
        body.applyForce(force, at - com);
        // A dynamic body under the wheel gets the equal and opposite force at the same point.
        if (auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(w->hitObject));
            other && !other->isStaticOrKinematicObject())
            other->applyForce(-force, at - other->getCenterOfMassPosition());
        wc.hit_.point = contact->point;
        wc.hit_.normal = contact->normal;
        wc.hit_.forwardDir = step.along;
        wc.hit_.sidewaysDir = step.side;
        wc.hit_.force = step.load;
    }
}

void WorldImpl::WriteBack(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    rb.velocity_ = V(body.getLinearVelocity());
    rb.angularVelocity_ = V(body.getAngularVelocity());
    // A kinematic body's transform drives Bullet, so only its velocity is read back.
    if (b.kinematic) return;
    const btTransform& xf = body.getWorldTransform();
    const Quat r = Q(xf.getRotation());
    Transform& t = b.object->transform();
    t.SetRotation(r);
    // Bullet's origin is the centre of mass, not the object's. Unrotated, with com at y 0.5 and
    // Bullet's origin at y 2, the object sits at y 1.5.
    t.SetPosition(V(xf.getOrigin()) - r * b.com);
    // What the transform reads back, so that only a change by game code counts as a teleport.
    b.pos = t.position();
    b.rot = t.rotation();
}

void WorldImpl::Step(float dt) {
    Sync();
    // A separate pass, because a wheel may stand on another body: every impulse must be in before
    // any wheel reads a velocity.
    for (auto& b : bodies_) ApplyDragAndForces(*b, dt);
    for (auto& b : bodies_) {
        if (b->wheels.empty()) continue;
        CastWheels(*b);
        DriveWheels(*b, dt);
    }
    // Must precede stepSimulation, which moves the poses these bounds are taken from.
    for (auto& b : bodies_)
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), b->aabbMin, b->aabbMax);
    // With zero substeps Bullet advances once by exactly dt, with no time accumulated or
    // interpolated.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    for (auto& b : bodies_) {
        WriteBack(*b);
        world_->updateSingleAabb(b->body.get());  // queries before the next step see the new pose
    }
    // Runs once every body is written back, so triggers are judged on final poses.
    DetectTriggers();
    FireTriggers();
}

// ---- queries

bool WorldImpl::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                        bool hitTriggers) {
    if (hit) *hit = {};
    // A unit direction makes ray.t a distance in metres.
    const Vec3 dir = direction.Normalized();
    const float length = std::min(maxDistance, Physics::kMaxRayDistance);
    // Written as a negation so that a NaN length is rejected along with zero and negative ones.
    if (dir == Vec3::zero() || !(length > 0)) return false;
    SyncGeometry(layerMask, hitTriggers);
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
        // Only a body's user pointer is a BodyRec; a standalone collider's points to its
        // ColliderRec, so `rigidbody` keeps its reset value.
        if (ray.object->getUserIndex() == kKindBody)
            hit->rigidbody = static_cast<const BodyRec*>(ray.object->getUserPointer())->rb;
    }
    return true;
}

}  // namespace rl::physics_detail
