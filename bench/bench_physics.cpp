// Physics cost of a race frame: one engine frame (one fixed step) with the player's car alone and
// with two AI cars, on a 4 km track with its finish, booster and reward zones; against Bullet
// stepping the same bodies alone (the same boxes and ghost triggers, Bullet's own raycast vehicle
// for the wheels). The ratio of the two at equal car counts is the platform's overhead.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_receiver.h"
#include "platform/physics/wheel_collider.h"

namespace {

constexpr float kTrackLength = 4000;
constexpr float kLapEnd = 3500;     // cars go back to the start here, so a long run stays on the track
constexpr float kRearForce = 1500;  // N per driven wheel
constexpr float kRadius = 0.35f;
constexpr float kLanes[] = {0, -4, 4};
constexpr float kZones[] = {2000, 2100, 2200, 2300, 2400, 2500, 2600};  // finish, booster, rewards

// What the game puts on a car: torque on the rear wheels each frame, and a trigger handler.
class Driver : public rl::Component, public rl::TriggerReceiver {
public:
    void Update() override {
        for (auto* w : wheels) w->motorTorque = kRearForce * kRadius;
    }
    void OnTriggerEnter(rl::Collider&) override { ++zones; }
    std::vector<rl::WheelCollider*> wheels;
    int zones = 0;
};

rl::GameObject* Box(const char* name, rl::Vec3 pos, rl::Vec3 size, bool trigger) {
    rl::GameObject* g = rl::GameObject::Create(name);
    g->transform().localPosition = pos;
    auto* c = g->AddComponent<rl::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return g;
}

rl::Rigidbody* Car(const std::string& name, float x) {
    rl::GameObject* root = rl::GameObject::Create(name);
    root->transform().localPosition = {x, 0.2f, 0};
    auto* rb = root->AddComponent<rl::Rigidbody>();
    rb->mass = 1200;
    rb->drag = 0.05f;
    auto* shell = root->AddComponent<rl::BoxCollider>();
    shell->center = {0, 0.75f, 0};
    shell->size = {1.8f, 0.7f, 4.2f};
    auto* driver = root->AddComponent<Driver>();
    const rl::Vec3 mounts[] = {
        {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        rl::GameObject* w = rl::GameObject::Create("Wheel", &root->transform());
        w->transform().localPosition = mounts[i];
        auto* wc = w->AddComponent<rl::WheelCollider>();
        wc->radius = kRadius;
        wc->suspensionDistance = 0.2f;
        if (i >= 2) driver->wheels.push_back(wc);
    }
    return rb;
}

struct RaceWorld {
    explicit RaceWorld(int n) {
        Box("Ground", {0, -0.5f, kTrackLength / 2 - 100}, {30, 1, kTrackLength}, false);
        for (float z : kZones) Box("Zone", {0, 1.5f, z}, {30, 3, 1}, true)->tag = "Reward";
        for (int i = 0; i < n; ++i) cars.push_back(Car("Car" + std::to_string(i), kLanes[i]));
        for (int i = 0; i < 100; ++i) Frame();
    }
    void Frame() {
        engine.Frame(rl::Time::kFixedDeltaTime);
        for (rl::Rigidbody* rb : cars)
            if (rb->transform().localPosition.z > kLapEnd) rb->transform().localPosition.z = 0;
    }
    rl::Engine engine;
    std::vector<rl::Rigidbody*> cars;
};

void BM_RaceFrame(benchmark::State& state) {
    rl::Debug::SetEcho(false);
    RaceWorld race(static_cast<int>(state.range(0)));
    for (auto _ : state) race.Frame();
    // What the cars were doing: a bench of cars lying on their roofs would measure nothing useful.
    state.counters["speed"] = race.cars[0]->velocity().z;
    state.counters["height"] = race.cars[0]->transform().position().y;
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// ---- the same world in Bullet alone

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    // A static rigid body: Bullet's vehicle only stands on rigid bodies.
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &plane)};
    btBoxShape zoneShape{btVector3(15, 1.5f, 0.5f)};
    std::vector<std::unique_ptr<btPairCachingGhostObject>> zones;
    btBoxShape shellShape{btVector3(0.9f, 0.35f, 2.1f)};
    std::vector<std::unique_ptr<btCompoundShape>> shells;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    // Wheels by Bullet's raycast vehicle, or by hand: four ray tests per car and the same spring,
    // drive and side forces as the platform's wheels, applied to the body.
    bool ownWheels;
    struct Hand {
        btVector3 mount;
        bool driven;
    };
    std::vector<Hand> hands;

    RawWorld(int cars, bool ownWheelModel) : ownWheels(ownWheelModel) {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.addRigidBody(&ground, 1, -1);  // Bullet's vehicle rays come as group 1
        for (float z : kZones) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(&zoneShape);
            ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.5f, z)));
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(ghost.get(), 4, 2);
            zones.push_back(std::move(ghost));
        }
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        tuning.m_suspensionStiffness = 30;
        tuning.m_suspensionDamping = 4;
        tuning.m_suspensionCompression = 3;
        for (int i = 0; i < cars; ++i) AddCar(kLanes[i]);
        const btVector3 mounts[] = {
            {-0.8f, -0.45f, 1.3f}, {0.8f, -0.45f, 1.3f}, {-0.8f, -0.45f, -1.3f}, {0.8f, -0.45f, -1.3f}};
        for (int i = 0; i < 4; ++i) hands.push_back({mounts[i], i >= 2});
    }
    ~RawWorld() {
        for (auto& v : vehicles) world.removeVehicle(v.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& z : zones) world.removeCollisionObject(z.get());
        world.removeRigidBody(&ground);
    }
    void AddCar(float x) {
        auto shell = std::make_unique<btCompoundShape>(false, 1);
        shell->addChildShape(btTransform::getIdentity(), &shellShape);
        btVector3 inertia;
        shell->calculateLocalInertia(1200, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, shell.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0.9f, 0)));
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), 2, 1 | 2 | 4);
        shells.push_back(std::move(shell));
        bodies.push_back(std::move(body));
        if (ownWheels) return;
        auto vehicle = std::make_unique<btRaycastVehicle>(tuning, bodies.back().get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 mounts[] = {
            {-0.8f, -0.45f, 1.3f}, {0.8f, -0.45f, 1.3f}, {-0.8f, -0.45f, -1.3f}, {0.8f, -0.45f, -1.3f}};
        for (int i = 0; i < 4; ++i)
            vehicle->addWheel(mounts[i], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.2f, kRadius, tuning,
                              i < 2);
        vehicle->resetSuspension();
        world.addVehicle(vehicle.get());
        vehicles.push_back(std::move(vehicle));
    }
    void DriveByHand(btRigidBody& body) {
        const btTransform& xf = body.getWorldTransform();
        const btVector3 up = xf.getBasis().getColumn(1), fwd = xf.getBasis().getColumn(2);
        for (const Hand& h : hands) {
            const btVector3 from = xf * h.mount, to = from - up * (0.2f + kRadius);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_collisionFilterGroup = 2;
            ray.m_collisionFilterMask = 1;
            world.rayTest(from, to, ray);
            if (!ray.hasHit()) continue;
            const btVector3 rel = ray.m_hitPointWorld - body.getCenterOfMassPosition();
            const btVector3 v = body.getVelocityInLocalPoint(rel);
            const float compression = 0.2f - (ray.m_closestHitFraction * (0.2f + kRadius) - kRadius);
            const float load = std::max(0.0f, 300 * 9.81f + 35000 * (compression - 0.1f) - 4500 * v.dot(up));
            const btVector3 side = ray.m_hitNormalWorld.cross(fwd);
            const float mLat = 1 / (body.computeImpulseDenominator(ray.m_hitPointWorld, side) * 4);
            const float lat = std::clamp(-v.dot(side) * mLat / 0.02f, -load, load);
            const float drive = h.driven ? std::min(kRearForce, load) : 0.0f;
            body.applyForce(up * load + fwd * drive + side * lat, rel);
        }
    }
    void Step() {
        for (auto& b : bodies) b->setLinearVelocity(b->getLinearVelocity() * (1 - 0.05f * 0.02f));  // drag
        if (ownWheels)
            for (auto& b : bodies) DriveByHand(*b);
        for (auto& v : vehicles) {
            v->applyEngineForce(kRearForce, 2);
            v->applyEngineForce(kRearForce, 3);
        }
        world.stepSimulation(static_cast<btScalar>(rl::Time::kFixedDeltaTime), 0);
        for (auto& b : bodies)
            if (b->getWorldTransform().getOrigin().z() > kLapEnd) b->getWorldTransform().getOrigin().setZ(0);
    }
};

void RawBullet(benchmark::State& state, bool ownWheels) {
    RawWorld raw(static_cast<int>(state.range(0)), ownWheels);
    for (int i = 0; i < 100; ++i) raw.Step();
    for (auto _ : state) raw.Step();
    state.counters["speed"] = raw.bodies[0]->getLinearVelocity().z();
    state.counters["height"] = raw.bodies[0]->getCenterOfMassPosition().y() - 0.75f;
}
// Bullet's raycast vehicle for the wheels.
void BM_RawBulletVehicle(benchmark::State& state) {
    RawBullet(state, false);
}
// The platform's wheel work written directly against Bullet: the tightest reference.
void BM_RawBulletHandWheels(benchmark::State& state) {
    RawBullet(state, true);
}
BENCHMARK(BM_RawBulletVehicle)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletHandWheels)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The ratios, from the three worlds stepped in turn in short blocks, so that the machine's load
// and clock changes fall on all of them alike. ratio_vehicle and ratio_hand are race frame / Bullet.
void BM_RaceFrameOverBullet(benchmark::State& state) {
    rl::Debug::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    RaceWorld race(n);
    RawWorld vehicle(n, false), hand(n, true);
    for (int i = 0; i < 100; ++i) {
        vehicle.Step();
        hand.Step();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration inRace{}, inVehicle{}, inHand{};
    constexpr int kBlock = 50;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) race.Frame();
        auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) vehicle.Step();
        auto t2 = Clock::now();
        for (int i = 0; i < kBlock; ++i) hand.Step();
        auto t3 = Clock::now();
        inRace += t1 - t0;
        inVehicle += t2 - t1;
        inHand += t3 - t2;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               (static_cast<double>(state.iterations()) * kBlock);
    };
    state.counters["race_us"] = us(inRace);
    state.counters["vehicle_us"] = us(inVehicle);
    state.counters["hand_us"] = us(inHand);
    state.counters["ratio_vehicle"] = us(inRace) / us(inVehicle);
    state.counters["ratio_hand"] = us(inRace) / us(inHand);
}
BENCHMARK(BM_RaceFrameOverBullet)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
