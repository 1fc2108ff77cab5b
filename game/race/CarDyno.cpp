#include "game/race/CarDyno.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/race/Autoshift.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

namespace redline {

namespace {

constexpr double kFrame = 1.0 / 60;  // the race's frames, for the power ramps' sake
constexpr double kLimit = 60;        // game seconds: a car that is not done by then never will be
constexpr int kTopGear = 5;
constexpr float kSlowMotion = 0.4f;  // the boost page's time scale, from the finish line to the booster
constexpr float kLaneGap = 6;

// One car driven as the race drives the player's: gear torque, the power ramps each frame, a shift
// one frame after the dial reaches 95% of the gear's top speed (the autoshift's click lands a
// frame later).
struct Runner {
    RearWheelDrive* drive = nullptr;
    const CarTuning* tuning = nullptr;
    int gear = 0;
    bool shiftDue = false;
    float startZ = 0;

    float Speed() const { return drive->rigid ? drive->rigid->velocity().Length() : 0.0f; }
    float Travelled() const { return drive->transform().position().z - startZ; }
    int Top(int g) const { return tuning->gearSpeed[static_cast<std::size_t>(g)]; }

    void Frame() {
        if (shiftDue && gear < kTopGear) {
            gear += 1;
            drive->maxTorque = static_cast<float>(Top(gear));
        }
        shiftDue = gear < kTopGear && Speed() * 10 >= Autoshift::kShiftAt * static_cast<float>(Top(gear));
        drive->RampPower();
    }
};

Runner Place(const CarTuning& tuning, int car, float x) {
    Runner r;
    r.tuning = &tuning;
    rl::GameObject* obj = rl::Engine::Current()->Instantiate("Car" + std::to_string(car));
    if (!obj) return r;
    obj->SetActive(true);
    obj->transform().SetPosition({x, 0.4f, 0});
    r.drive = obj->GetComponent<RearWheelDrive>();
    if (!r.drive) return r;
    r.drive->ApplyPhysics(tuning.physics);
    r.gear = 1;  // engaged during the countdown
    r.drive->maxTorque = static_cast<float>(r.Top(1));
    r.startZ = obj->transform().position().z;
    return r;
}

}  // namespace

CarStats CarDyno::Measure(const CarData& data, int car, int engine, int booster, const RunOut& runOut) {
    CarStats stats;
    const CarTuning tuning = data.Tune(car, engine, booster, kTopGear + 1);
    rl::Context context;
    rl::Debug::SetEcho(false);
    auto world = std::make_unique<rl::Engine>();
    rl::GameObject* ground = rl::GameObject::Create("Ground");
    ground->transform().localPosition = {0, -0.5f, 900};
    ground->AddComponent<rl::BoxCollider>()->size = {40, 1, 2000};
    Runner flat = Place(tuning, car, -kLaneGap / 2);
    Runner boost = Place(tuning, car, kLaneGap / 2);
    if (!flat.drive || !boost.drive) return stats;
    world->Frame(kFrame);  // the cars settle on their wheels

    enum class Stage { Racing, RunOut, Boosted, Done } stage = Stage::Racing;
    float atBooster = 0;
    bool topDone = false;
    const float topLimit = static_cast<float>(flat.Top(kTopGear));
    float lastTop = -1;
    double topSince = 0;
    for (double t = 0; t < kLimit && (!topDone || stage != Stage::Done);) {
        flat.Frame();
        if (stage == Stage::Racing) boost.Frame();
        if (stage != Stage::Racing) boost.drive->RampPower();
        world->Frame(kFrame);
        t = rl::Time::time();
        // The flat-out car: the dial's readings, 0 - 100 and the top speed.
        const float shown = flat.Speed() * 10;
        if (stats.zero100 == 0 && shown >= 100) stats.zero100 = static_cast<float>(t);
        if (!topDone && flat.gear == kTopGear) {
            if (shown >= topLimit) {
                // The readout holds just under the top gear's top speed from here on.
                stats.top = topLimit;
                topDone = true;
            } else {
                stats.top = std::max(stats.top, std::round(shown));
                if (stats.top > lastTop + 0.5f) {
                    lastTop = stats.top;
                    topSince = t;
                } else if (t - topSince > 3) {
                    topDone = true;  // flat out: the drag has caught up with the drive
                }
            }
        }
        // The run-out car: the finish line, the booster strip with a full meter, the reward zones.
        const float z = boost.Travelled();
        if (stage == Stage::Racing && z >= runOut.finish) {
            boost.drive->pushSpeed = 0;
            if (boost.drive->speedval > 0) boost.drive->speedval -= 1;
            rl::Time::SetTimeScale(kSlowMotion);
            stage = Stage::RunOut;
        } else if (stage == Stage::RunOut && z >= runOut.finish + runOut.boosterAfter) {
            rl::Time::SetTimeScale(1);
            atBooster = boost.Speed();
            boost.drive->onbost = true;
            boost.drive->bostval += BoostGrowth(tuning.maxboosterval);
            stage = Stage::Boosted;
        } else if (stage == Stage::Boosted && z >= runOut.finish + runOut.boosterAfter + runOut.zonesAfter) {
            stats.boost = std::round((boost.Speed() - atBooster) * 10);
            stage = Stage::Done;
        }
    }
    stats.zero100 = std::round(stats.zero100 * 100) / 100;
    world.reset();
    return stats;
}

const CarStats* CarFigures::Find(int car, int engine, int booster) const {
    auto found =
        measured_.find(std::make_tuple(car, data_->ValidEngine(engine), data_->ValidBooster(booster)));
    return found == measured_.end() ? nullptr : &found->second;
}

const CarStats& CarFigures::Get(int car, int engine, int booster) {
    const auto key = std::make_tuple(car, data_->ValidEngine(engine), data_->ValidBooster(booster));
    auto found = measured_.find(key);
    if (found == measured_.end())
        found =
            measured_.emplace(key, CarDyno::Measure(*data_, car, std::get<1>(key), std::get<2>(key), runOut_))
                .first;
    return found->second;
}

}  // namespace redline
