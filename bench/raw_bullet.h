#pragma once
// The reference the race's physics cost is measured against: the same bodies in a Bullet world
// of their own, stepped by a program that does nothing else. The ground is Bullet's static plane,
// the zones are ghost objects, each car is one box on a compound shape, and its wheels are either
// Bullet's raycast vehicle or four ray tests a step with the same spring, drive and side forces as
// the platform's wheels ("hand" wheels, the tightest reference).
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/turns.h"

namespace bench {

struct RawWheel {
    btVector3 mount;  // where the suspension starts, from the body's centre of mass
    bool driven;
};

struct RawCar {
    btVector3 position;  // of the centre of mass
    btVector3 shellHalf;
    btVector3 shellOffset;  // the box's centre, from the centre of mass
    float mass;
    float drag;  // per second, the platform's law: v * (1 - drag * dt)
    std::vector<RawWheel> wheels;
};

struct RawZone {
    btVector3 center, half;
};

struct RawScene {
    std::vector<RawCar> cars;
    std::vector<RawZone> zones;
    // One wheel's suspension and tyre: the load is sprung * g + spring * (compression - rest)
    // - damper * (speed along up), never below 0.
    float radius = 0.35f, travel = 0.2f;
    float sprung = 300, spring = 35000, damper = 4500, rest = 0.1f;
    float grip = 1;           // the drive force's limit per newton of load
    float driveForce = 1500;  // N per driven wheel
    float lapEnd = 3500;      // a car past this z goes back by lapLength, so long runs stay on the track
    float lapLength = 3500;
};

class RawWorld {
public:
    RawWorld(const RawScene& scene, bool ownWheels);
    ~RawWorld();
    RawWorld(const RawWorld&) = delete;
    RawWorld& operator=(const RawWorld&) = delete;

    void Step();  // one fixed step (0.02 s)
    const btRigidBody& body(std::size_t i) const { return *bodies_[i]; }

private:
    void AddCar(const RawCar& car);
    void DriveByHand(btRigidBody& body, const RawCar& car);

    RawScene scene_;
    bool ownWheels_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btGhostPairCallback ghostCallback_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btStaticPlaneShape plane_{btVector3(0, 1, 0), 0};
    // A static rigid body: Bullet's vehicle only stands on rigid bodies.
    btRigidBody ground_{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &plane_)};
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> zones_;
    std::vector<std::unique_ptr<btCompoundShape>> shells_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster_;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
};

}  // namespace bench
