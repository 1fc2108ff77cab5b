/*
 * Builds a Bullet world from a scene's ground, zones and cars, then advances it in steps of 0.02
 * s. The world holds plain pointers while the vectors own the objects, so the destructor takes
 * everything out before they are freed. A body, and its vehicle when Bullet's own wheels are used,
 * shares the index of its car in the scene. Step sets drag and wheel forces before simulating and
 * wraps cars along the track afterwards.
 */
#include "bench/raw_bullet.h"

#include <algorithm>
#include <chrono>

namespace bench {
namespace {
constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;
// Collision groups: the ground, the cars, the zones.
constexpr int kGround = 1, kCars = 2, kZones = 4;
}  // namespace

RawWorld::RawWorld(const RawScene& scene, bool ownWheels) : scene_(scene), ownWheels_(ownWheels) {
    // Without this callback the ghost objects would not keep their lists of overlapping pairs.
    broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);
    world_.setGravity(btVector3(0, -kGravity, 0));
    world_.addRigidBody(&ground_, kGround, -1);  // Bullet's vehicle rays come as group 1
    for (const RawZone& z : scene_.zones) {
        auto shape = std::make_unique<btBoxShape>(z.half);
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(shape.get());
        ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), z.center));
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet pairs two objects only if each one's mask accepts the other's group, so the cars'
        // mask names the zones too.
        world_.addCollisionObject(ghost.get(), kZones, kCars);
        shapes_.push_back(std::move(shape));
        zones_.push_back(std::move(ghost));
    }
    raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(&world_);
    tuning_.m_suspensionStiffness = 30;
    tuning_.m_suspensionDamping = 4;
    tuning_.m_suspensionCompression = 3;
    // Cars come last, because AddCar needs the raycaster and the tuning set above.
    for (const RawCar& car : scene_.cars) AddCar(car);
}

RawWorld::~RawWorld() {
    for (auto& v : vehicles_) world_.removeVehicle(v.get());
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    for (auto& z : zones_) world_.removeCollisionObject(z.get());
    world_.removeRigidBody(&ground_);
}

void RawWorld::AddCar(const RawCar& car) {
    auto box = std::make_unique<btBoxShape>(car.shellHalf);
    auto shell = std::make_unique<btCompoundShape>(false, 1);
    shell->addChildShape(btTransform(btQuaternion::getIdentity(), car.shellOffset), box.get());
    btVector3 inertia;
    shell->calculateLocalInertia(car.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(car.mass, nullptr, shell.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), car.position));
    // A sleeping body would ignore the wheel forces, as applyForce does not wake it.
    body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(body.get(), kCars, kGround | kCars | kZones);
    shapes_.push_back(std::move(box));
    shells_.push_back(std::move(shell));
    bodies_.push_back(std::move(body));
    if (ownWheels_) return;
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning_, bodies_.back().get(), raycaster_.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    for (const RawWheel& w : car.wheels)
        vehicle->addWheel(w.mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), scene_.travel, scene_.radius,
                          tuning_, !w.driven);
    vehicle->resetSuspension();
    world_.addVehicle(vehicle.get());
    vehicles_.push_back(std::move(vehicle));
}

void RawWorld::DriveByHand(btRigidBody& body, const RawCar& car) {
    const btTransform& xf = body.getWorldTransform();
    const btVector3 up = xf.getBasis().getColumn(1), fwd = xf.getBasis().getColumn(2);
    const float reach = scene_.travel + scene_.radius;
    const auto wheels = static_cast<float>(car.wheels.size());
    for (const RawWheel& w : car.wheels) {
        const btVector3 from = xf * w.mount, to = from - up * reach;
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        ray.m_collisionFilterGroup = kCars;
        // Only the ground is accepted, so the ray passes through car shells and zones.
        ray.m_collisionFilterMask = kGround;
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) continue;
        const btVector3 rel = ray.m_hitPointWorld - body.getCenterOfMassPosition();
        const btVector3 v = body.getVelocityInLocalPoint(rel);
        // With the default radius 0.35 and travel 0.2, a hit 0.45 below the mount gives a
        // compression of 0.1, the rest value, so without vertical speed the load is 300 * 9.81 =
        // 2943 N. At 0.55 the compression is 0 and the sum falls to -557, which max turns into no
        // load.
        const float compression = scene_.travel - (ray.m_closestHitFraction * reach - scene_.radius);
        const float load =
            std::max(0.0f, scene_.sprung * kGravity + scene_.spring * (compression - scene_.rest) -
                               scene_.damper * v.dot(up));
        const btVector3 side = ray.m_hitNormalWorld.cross(fwd);
        // The effective mass at the contact is split between the wheels, so that together they
        // cancel the sideways slip in about one step. The load caps that force and, being at least
        // 0, keeps the clamp's bounds in order.
        const float mLat = 1 / (body.computeImpulseDenominator(ray.m_hitPointWorld, side) * wheels);
        const float lat = std::clamp(-v.dot(side) * mLat / kStep, -load, load);
        const float drive = w.driven ? std::min(scene_.driveForce, scene_.grip * load) : 0.0f;
        body.applyForce(up * load + fwd * drive + side * lat, rel);
    }
}

void RawWorld::Step() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        btRigidBody& b = *bodies_[i];
        b.setLinearVelocity(b.getLinearVelocity() * (1 - scene_.cars[i].drag * kStep));
        if (ownWheels_) DriveByHand(b, scene_.cars[i]);
    }
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        for (int w = 0; w < vehicles_[i]->getNumWheels(); ++w)
            if (scene_.cars[i].wheels[static_cast<std::size_t>(w)].driven)
                vehicles_[i]->applyEngineForce(scene_.driveForce, w);
    // With 0 as the substep limit Bullet advances once by exactly kStep, without saving up or
    // splitting time.
    world_.stepSimulation(kStep, 0);
    for (auto& b : bodies_) {
        btVector3& origin = b->getWorldTransform().getOrigin();
        // Subtracting keeps the overshoot: with the defaults, z = 3510 becomes 10.
        if (origin.z() > scene_.lapEnd) origin.setZ(origin.z() - scene_.lapLength);
    }
}

}  // namespace bench
