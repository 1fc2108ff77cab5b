// Physics cost of a race frame: one engine frame (one fixed step) with the player's car alone and
// with two AI cars, on a 4 km track with its finish, booster and reward zones; against Bullet
// stepping the same bodies alone (the same boxes and ghost triggers, Bullet's own raycast vehicle
// for the wheels). The ratio of the two at equal car counts is the platform's overhead.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/raw_bullet.h"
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

bench::RawScene RawOf(int cars) {
    bench::RawScene scene;
    for (float z : kZones) scene.zones.push_back({btVector3(0, 1.5f, z), btVector3(15, 1.5f, 0.5f)});
    const btVector3 mounts[] = {
        {-0.8f, -0.45f, 1.3f}, {0.8f, -0.45f, 1.3f}, {-0.8f, -0.45f, -1.3f}, {0.8f, -0.45f, -1.3f}};
    for (int i = 0; i < cars; ++i) {
        bench::RawCar car{.position = btVector3(kLanes[i], 0.9f, 0),
                          .shellHalf = btVector3(0.9f, 0.35f, 2.1f),
                          .shellOffset = btVector3(0, 0, 0),
                          .mass = 1200,
                          .drag = 0.05f};
        for (int w = 0; w < 4; ++w) car.wheels.push_back({mounts[w], w >= 2});
        scene.cars.push_back(car);
    }
    scene.radius = kRadius;
    scene.driveForce = kRearForce;
    scene.lapEnd = scene.lapLength = kLapEnd;
    return scene;
}

void RawBullet(benchmark::State& state, bool ownWheels) {
    bench::RawWorld raw(RawOf(static_cast<int>(state.range(0))), ownWheels);
    for (int i = 0; i < 100; ++i) raw.Step();
    for (auto _ : state) raw.Step();
    state.counters["speed"] = raw.body(0).getLinearVelocity().z();
    state.counters["height"] = raw.body(0).getCenterOfMassPosition().y() - 0.75f;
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

// The ratios, from the three worlds stepped in turn. ratio_vehicle and ratio_hand are race frame / Bullet.
void BM_RaceFrameOverBullet(benchmark::State& state) {
    rl::Debug::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    RaceWorld race(n);
    bench::RawWorld vehicle(RawOf(n), false), hand(RawOf(n), true);
    for (int i = 0; i < 100; ++i) {
        vehicle.Step();
        hand.Step();
    }
    const std::vector<double> us =
        bench::MicrosInTurns(state, {[&] { race.Frame(); }, [&] { vehicle.Step(); }, [&] { hand.Step(); }});
    state.counters["race_us"] = us[0];
    state.counters["vehicle_us"] = us[1];
    state.counters["hand_us"] = us[2];
    state.counters["ratio_vehicle"] = us[0] / us[1];
    state.counters["ratio_hand"] = us[0] / us[2];
}
BENCHMARK(BM_RaceFrameOverBullet)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
