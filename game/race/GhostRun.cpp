/*
 * Keeps a run's drive as a list of changes, turns it to and from JSON, and drives the same car
 * again in a separate world to see where it goes. Add builds the list, ToText and FromText carry
 * it as text, and Replay asks At for the drive of each step. The list must stay in rising step
 * order: Add leaves that to its caller, FromText checks it, and At relies on it.
 */
#include "game/race/GhostRun.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

#include "game/race/CarData.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_receiver.h"
#include "platform/physics/wheel_collider.h"

namespace redline {

namespace {

using nlohmann::json;

// Has to agree with the 20 ms a step by which GhostRecord::ms() counts.
constexpr double kStep = 0.02;  // the physics' fixed step

// Notes the first finish line the replayed car crosses.
class FinishWatch : public rl::Component, public rl::TriggerReceiver {
public:
    bool crossed = false;
    void OnTriggerEnter(rl::Collider& trigger) override {
        if (trigger.gameObject().CompareTag("Finish")) crossed = true;
    }
};

bool Finite(float v, float limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

// Both bounds are allowed. A missing key or a string value throws from the JSON library and ends
// in FromText's catch, like the range error.
int IntIn(const json& j, const char* key, int least, int most) {
    const int v = j.at(key).get<int>();
    if (v < least || v > most)
        throw std::runtime_error(std::string(key) + " runs from " + std::to_string(least) + " to " +
                                 std::to_string(most));
    return v;
}

}  // namespace

// Compares the drive but not the step: gear 1 at steps 1 to 3 and gear 2 at step 4 leave two
// entries, for steps 1 and 4.
void GhostRecord::Add(int step, float torque, int gear, float steer) {
    const Change c{step, torque, gear, steer};
    if (!changes.empty()) {
        const Change& last = changes.back();
        if (last.torque == torque && last.gear == gear && last.steer == steer) return;
    }
    changes.push_back(c);
}

// With changes at steps 1 and 4, step 3 gets the drive of step 1, restamped as 3. Before the first
// change, or with none, the drive is all zeros.
GhostRecord::Change GhostRecord::At(int step) const {
    Change now;
    for (const Change& c : changes) {
        if (c.step > step) break;
        now = c;
    }
    now.step = step;
    return now;
}

// Each float widens to a double exactly, and the library prints enough digits to restore that
// double, so a replay gets identical values.
std::string GhostRecord::ToText() const {
    json drive = json::array();
    for (const Change& c : changes) drive.push_back({c.step, c.torque, c.gear, c.steer});
    const json j = {{"v", 1},
                    {"handling", handling::Name(handling)},
                    {"level", level},
                    {"car", car},
                    {"engine", engine},
                    {"booster", booster},
                    {"steps", steps},
                    {"idle", idle},
                    {"start", {start.x, start.y, start.z}},
                    {"drive", drive}};
    return j.dump();
}

std::optional<GhostRecord> GhostRecord::FromText(const std::string& text, std::string& error) {
    // Told not to throw, the parser marks broken text as discarded; the checks further down throw
    // to the catch instead.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    GhostRecord r;
    try {
        if (j.at("v").get<int>() != 1) throw std::runtime_error("an unknown version");
        auto h = handling::Parse(j.at("handling").get<std::string>());
        if (!h) throw std::runtime_error("no such handling");
        r.handling = *h;
        r.level = IntIn(j, "level", 1, 1000);
        r.car = IntIn(j, "car", 1, 100);
        r.engine = IntIn(j, "engine", 1, 100);
        r.booster = IntIn(j, "booster", 1, 100);
        r.steps = IntIn(j, "steps", 1, GhostRun::kMaxSteps);
        r.idle = IntIn(j, "idle", 0, kMaxIdle);
        const auto start = j.at("start").get<std::vector<float>>();
        if (start.size() != 3 || !Finite(start[0], 10000) || !Finite(start[1], 10000) ||
            !Finite(start[2], 10000))
            throw std::runtime_error("start is [x, y, z]");
        r.start = {start[0], start[1], start[2]};
        const json& drive = j.at("drive");
        if (!drive.is_array() || drive.size() > static_cast<std::size_t>(GhostRun::kMaxSteps))
            throw std::runtime_error("drive is a list of at most one change a step");
        for (const json& e : drive) {
            const auto v = e.get<std::vector<double>>();
            if (v.size() != 4) throw std::runtime_error("a drive change is [step, torque, gear, steer]");
            Change c;
            c.step = static_cast<int>(v[0]);
            c.torque = static_cast<float>(v[1]);
            c.gear = static_cast<int>(v[2]);
            c.steer = static_cast<float>(v[3]);
            // The casts drop fractions, so comparing with the number as read refuses 2.5 as a step
            // or gear. Steps must strictly rise, because At stops at the first later one.
            if (c.step != v[0] || c.gear != v[2] || c.step < 1 || c.step > r.steps ||
                (!r.changes.empty() && c.step <= r.changes.back().step) || c.gear < 0 || c.gear > 9 ||
                !Finite(c.torque, 1e6f) || !Finite(c.steer, 90))
                throw std::runtime_error("a drive change out of order or out of range");
            r.changes.push_back(c);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    return r;
}

GhostRun GhostRun::Replay(const GhostRecord& record, const CarData& data) {
    GhostRun run;
    run.record = record;
    const CarTuning tuning = data.Tune(record.car, record.engine, record.booster, GameManager::kGears);
    rl::Context context;
    rl::Debug::SetEcho(false);
    auto world = std::make_unique<rl::Engine>();
    if (!world->Instantiate("RaceGround")) {
        rl::GameObject* ground = rl::GameObject::Create("Ground");
        ground->AddComponent<rl::BoxCollider>()->size = {80, 1, 4000};
        ground->transform().localPosition = {0, -0.5f, 1900};
    }
    if (rl::GameObject* level = world->Instantiate("Level" + std::to_string(record.level)))
        level->SetActive(true);
    rl::GameObject* car = world->Instantiate("Car" + std::to_string(record.car));
    RearWheelDrive* drive = car ? car->GetComponent<RearWheelDrive>() : nullptr;
    // Without a car the result has no positions and finishStep stays -1, so Verified() is false.
    if (!drive) return run;
    car->SetActive(true);
    car->transform().SetPosition(record.start);
    // Also looks up drive->rigid if it is unset, which the body read below depends on.
    drive->ApplyPhysics(tuning.physics);
    auto* watch = car->AddComponent<FinishWatch>();
    std::vector<rl::WheelCollider*> driven, steered;
    for (rl::WheelCollider* w : car->GetComponentsInChildren<rl::WheelCollider>(true)) {
        const float along = car->transform().InverseTransformPoint(w->transform().position()).z;
        // The same split as in RearWheelDrive: wheels behind the car's origin drive, those ahead
        // steer, and one level with it does neither.
        if (along < 0) driven.push_back(w);
        if (along > 0) steered.push_back(w);
    }
    // The car first stands as long as it did before the recorded start, so that it is equally
    // settled at step 1.
    for (int i = 0; i < record.idle; ++i) world->Frame(kStep);
    rl::Rigidbody* body = drive->rigid.get();
    auto keep = [&] {
        run.positions.push_back(car->transform().position());
        run.rotations.push_back(car->transform().rotation());
        run.speeds.push_back(body ? body->velocity().Length() : 0.0f);
    };
    keep();
    for (int step = 1; step <= kMaxSteps; ++step) {
        // Taken before the frame, so the step that crosses the line still counts as racing; after
        // it, torque and steering are zero.
        const bool racing = run.finishStep < 0;
        GhostRecord::Change c = record.At(step);
        float torque = 0;
        // Pro torque is worked out again from the gear and the speed before the step, as
        // RearWheelDrive::FixedUpdate does; the ramp gives 0.1 of it at step 1 and all from step
        // 10.
        if (racing && record.handling == Handling::Pro)
            torque = tuning.pro.WheelTorque(c.gear, body ? body->velocity().Length() : 0.0f,
                                            RearWheelDrive::ProRamp(step));
        else if (racing)
            torque = c.torque;
        for (rl::WheelCollider* w : driven) w->motorTorque = torque;
        for (rl::WheelCollider* w : steered) w->steerAngle = racing ? c.steer : 0.0f;
        world->Frame(kStep);
        keep();
        if (racing && watch->crossed) run.finishStep = step;
        // A finish at step 600 is followed to step 700, which leaves 701 positions.
        if (run.finishStep > 0 && step >= run.finishStep + kTailSteps) break;
        if (racing && step > record.steps + kTailSteps) break;  // it will not reproduce its time
    }
    // The car, body and wheel pointers end with the world, which goes while its context still
    // exists.
    world.reset();
    return run;
}

}  // namespace redline
