// The race as the game runs it, headless: the scene "InGames" with its track, HUD, controller,
// cameras and the player's car (and two more cars on the lanes beside it).
//  - BM_InGamesFrame: one race frame (one fixed step), against the same bodies (boxes, wheels, zones,
//    masses, springs and the drive force of that moment) in a Bullet world of their own stepped by
//    nothing else; ratio_hand is race frame / Bullet with the wheels written by hand (goal <= 1.15).
//  - BM_HeadlessRace: level 1 from the tap to 25 s of game time in 1/60 s frames, shifting at 95%
//    of each gear's top speed; sim_s_per_wall_s is simulated seconds per wall second (goal >= 200).
//  - BM_GhostReplay: the replay of a Pro run's drive at the tap, which checks a ghost and makes its
//    path, for levels 1 and 20 (shifts at the best points, the finish the replay's own).
//  - BM_ProVsClassicFrame: the race frame of the Pro handling (the engine's torque from its curve
//    in each fixed step, the AI on the same engine) against the Classic one, 1 and 3 cars in top
//    gear at speed, in turns; ratio is Pro / Classic (goal <= 1.1).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/raw_bullet.h"
#include "content/InGames.h"
#include "content/RaceTrack.h"
#include "game/race/Autoshift.h"
#include "game/race/CarData.h"
#include "game/race/GameManager.h"
#include "game/race/GhostRun.h"
#include "game/race/Handling.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/content_dir.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/store/store.h"

namespace {

using redline::GameManager;
using redline::ProGearbox;
using redline::RearWheelDrive;

// Cars go back along the track before level 1's finish line, so a long run races for ever.
constexpr float kLapEnd = 200;
constexpr float kLapLength = 180;
constexpr double kRaceSeconds = 25;

class Race {
public:
    explicit Race(int cars) {
        rl::Debug::SetEcho(false);
        static const bool registered =
            (redline::RegisterInGames(), redline::Autoshift::RegisterCommand(), true);
        (void)registered;
        store_ = rl::Store::InMemory();
        rl::Store::SetCurrent(store_.get());
        engine_ = std::make_unique<rl::Engine>();
        engine_->LoadSceneNow("InGames");
        engine_->Frame(rl::Time::kFixedDeltaTime);  // the set-up
        gm_ = GameManager::instance.get();
        gm_->TapToPlay();
        cars_.push_back(gm_->playerCar.get());
        for (int i = 1; i < cars; ++i) AddCar(i);
    }
    ~Race() {
        engine_.reset();
        rl::Store::SetCurrent(nullptr);
    }

    // Through the countdown, into the top gear and up to speed.
    void Launch() {
        while (!gm_->startGame) engine_->Frame(rl::Time::kFixedDeltaTime);
        for (int g = 1; g < GameManager::kGears; ++g) gm_->ChangeGearTo(g);
        for (int i = 0; i < 300; ++i) Frame();
    }

    void Frame() {
        engine_->Frame(rl::Time::kFixedDeltaTime);
        for (RearWheelDrive* car : cars_) {
            rl::Transform& t = car->transform();
            if (rl::Vec3 p = t.position(); p.z > kLapEnd) t.SetPosition({p.x, p.y, p.z - kLapLength});
        }
    }

    void Run(double seconds, double dt) {
        for (double t = 0; t < seconds; t += dt) engine_->Frame(dt);
    }

    // The race's bodies as a Bullet world of their own would hold them.
    bench::RawScene Raw() const {
        bench::RawScene scene;
        for (RearWheelDrive* car : cars_) {
            rl::Rigidbody& rb = *car->rigid;
            const rl::Vec3 com = rb.centerOfMass();
            const rl::Vec3 p = car->transform().position() + com;
            auto* shell = car->gameObject().GetComponent<rl::BoxCollider>();
            const rl::Vec3 half = shell->size * 0.5f, offset = shell->center - com;
            bench::RawCar raw{.position = btVector3(p.x, p.y, p.z),
                              .shellHalf = btVector3(half.x, half.y, half.z),
                              .shellOffset = btVector3(offset.x, offset.y, offset.z),
                              .mass = rb.mass,
                              .drag = rb.drag};
            for (auto& ref : car->wheels) {
                const rl::WheelCollider& w = *ref;
                const rl::Vec3 mount = w.transform().localPosition + w.center - com;
                raw.wheels.push_back({btVector3(mount.x, mount.y, mount.z), mount.z < 0});
                scene.radius = w.radius;
                scene.travel = w.suspensionDistance;
                scene.sprung = w.sprungMass();
                scene.spring = w.suspensionSpring.spring;
                scene.damper = w.suspensionSpring.damper;
                scene.rest = w.suspensionSpring.targetPosition * w.suspensionDistance;
                scene.grip = w.forwardFriction;
                scene.driveForce = car->torque / w.radius;
            }
            scene.cars.push_back(raw);
        }
        for (auto& o : engine_->objects()) {
            auto* box = o->GetComponent<rl::BoxCollider>();
            if (!box || !box->isTrigger || !o->activeInHierarchy()) continue;
            const rl::Vec3 c = o->transform().TransformPoint(box->center), h = box->size * 0.5f;
            scene.zones.push_back({btVector3(c.x, c.y, c.z), btVector3(h.x, h.y, h.z)});
        }
        scene.lapEnd = kLapEnd;
        scene.lapLength = kLapLength;
        return scene;
    }

    GameManager& gm() { return *gm_; }
    const std::vector<RearWheelDrive*>& cars() const { return cars_; }

private:
    // A car on the lane beside the player's, driven as an AI car is: its own torque, full push.
    void AddCar(int i) {
        rl::GameObject* car = engine_->Instantiate("Car" + std::to_string(i + 1));
        car->SetActive(true);
        const rl::Vec3 start = gm_->playerCar->transform().position();
        car->transform().SetPosition({(i % 2 ? -1.0f : 1.0f) * redline::kLaneWidth, start.y, start.z});
        auto* drive = car->GetComponent<RearWheelDrive>();
        drive->isai = true;
        drive->pushSpeed = 1;
        drive->maxTorque = 5.0f * static_cast<float>(gm_->gearSpeed.back());
        drive->SetName("AI" + std::to_string(i));
        gm_->allcars.push_back(drive);
        cars_.push_back(drive);
    }

    std::unique_ptr<rl::Store> store_;
    std::unique_ptr<rl::Engine> engine_;
    GameManager* gm_ = nullptr;
    std::vector<RearWheelDrive*> cars_;
};

void BM_InGamesFrame(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    race.Launch();
    const bench::RawScene scene = race.Raw();
    bench::RawWorld hand(scene, true), vehicle(scene, false);
    for (int i = 0; i < 300; ++i) {
        hand.Step();
        vehicle.Step();
    }
    const std::vector<double> us =
        bench::MicrosInTurns(state, {[&] { race.Frame(); }, [&] { hand.Step(); }, [&] { vehicle.Step(); }});
    state.counters["race_us"] = us[0];
    state.counters["hand_us"] = us[1];
    state.counters["vehicle_us"] = us[2];
    state.counters["ratio_hand"] = us[0] / us[1];
    state.counters["ratio_vehicle"] = us[0] / us[2];
    state.counters["shown_speed"] = race.gm().ShownSpeed();
}
BENCHMARK(BM_InGamesFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ProVsClassicFrame(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    race.Launch();
    // One race, its cars switched between the handlings before each block: the same bodies at the
    // same speed. The Pro top gear reaches far past that speed, so every step works out the curve.
    ProGearbox box = race.gm().proGearbox;
    box.top.back() *= 3;
    auto use = [&](redline::Handling h) {
        race.gm().handling = h;
        for (RearWheelDrive* car : race.cars()) {
            car->proMode = h == redline::Handling::Pro;
            car->pro = box;
            car->proGear = GameManager::kGears - 1;
        }
    };
    const std::vector<double> us = bench::MicrosInTurns(
        state, {bench::Side{[&] { use(redline::Handling::Classic); }, [&] { race.Frame(); }},
                bench::Side{[&] { use(redline::Handling::Pro); }, [&] { race.Frame(); }}});
    state.counters["classic_us"] = us[0];
    state.counters["pro_us"] = us[1];
    state.counters["ratio"] = us[1] / us[0];
}
BENCHMARK(BM_ProVsClassicFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_GhostReplay(benchmark::State& state) {
    static const bool registered = (redline::RegisterInGames(), true);
    (void)registered;
    rl::Debug::SetEcho(false);
    const auto data =
        redline::CarData::Load((rl::ContentDir() / "CarsData.json").string(), GameManager::kGears);
    redline::GhostRecord record;
    record.handling = redline::Handling::Pro;
    record.level = static_cast<int>(state.range(0));
    record.idle = 200;
    record.start = {0, 0.4f, 2};
    record.steps = redline::GhostRun::kMaxSteps - redline::GhostRun::kTailSteps - 1;
    // Gear g from 55 steps x (g - 1) on: about where the best points fall for a stock car.
    for (int g = 1; g < GameManager::kGears; ++g) record.changes.push_back({1 + 55 * (g - 1), 0, g, 0});
    int steps = 0;
    for (auto _ : state) {
        const redline::GhostRun run = redline::GhostRun::Replay(record, *data);
        steps = run.finishStep;
    }
    state.counters["finish_s"] = steps * 0.02;
}
BENCHMARK(BM_GhostReplay)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_HeadlessRace(benchmark::State& state) {
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Race race(1);
            redline::Autoshift::SetEnabled(true);
            state.ResumeTiming();
            race.Run(kRaceSeconds, 1.0 / 60);
            state.PauseTiming();
            redline::Autoshift::SetEnabled(false);
            simulated += kRaceSeconds;
            if (race.gm().currentGear != GameManager::kGears - 1)
                state.SkipWithError("autoshift did not reach the top gear");
        }
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
