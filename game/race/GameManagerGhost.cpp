// The race controller's best times and ghost: the best finish time of each level and handling and
// the drive of that run, kept in the profile ("BestTimeClassic3" in milliseconds, "GhostClassic3"
// the run's record, written in the same frame); at the tap the record is replayed, and a replay
// that does not reproduce the kept time drops both (the run is verified by replaying its drive).
#include <cstdio>
#include <memory>
#include <string>

#include "game/race/GameManager.h"
#include "game/race/GhostCar.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"

namespace redline {

namespace {

// Turns milliseconds into text for the log, so 83460 gives "83.46 s".
std::string Seconds(int ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", ms / 1000.0);
    return buf;
}

// The result becomes part of the profile keys, so changing either word would cut players off from
// the best times and ghosts they have stored.
const char* Title(Handling h) {
    return h == Handling::Pro ? "Pro" : "Classic";
}

}  // namespace

// An empty result means the command was accepted; a wrong argument returns the message and leaves
// the switch as it was. LoadGhost reads the switch, so a ghost already loaded stays until the next
// load.
void RegisterGhostCommand() {
    rl::Console::Register("ghost", "ghost on|off", [](const std::vector<std::string>& args) {
        if (args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
            GameManager::ghostsOn = args[0] == "on";
            return std::optional<std::string>();
        }
        return std::optional<std::string>("ghost takes on or off");
    });
}

// The level comes from the recording and not from GameData, so recording.level must be set before
// a best time is read or written.
std::string GameManager::BestKey() const {
    return GameData::ItemKey((std::string("BestTime") + Title(handling)).c_str(), recording.level);
}

std::string GameManager::GhostKey() const {
    return GameData::ItemKey((std::string("Ghost") + Title(handling)).c_str(), recording.level);
}

// Stores one step of the player's drive; other cars and a spoiled run, such as one with a wreck,
// are ignored. Pro records the gear with zero torque, Classic the torque with gear 0.
void GameManager::RecordStep(const RearWheelDrive& car) {
    if (recordingSpoiled || &car != playerCar.get()) return;
    const bool pro = handling == Handling::Pro;
    recording.Add(car.raceSteps(), pro ? 0.0f : car.wheelTorque(), pro ? car.proGear : 0, car.steerAngle());
}

// Replaces the stored best without comparing, so the caller decides whether ms is better. A step
// lasts 20 ms: 83460 becomes 4173 steps. Time and record must be written together, because
// LoadGhost drops both when they disagree.
void GameManager::KeepBest(int ms) {
    bestMs = ms;
    recording.steps = ms / 20;
    rl::PlayerPrefs::SetInt(BestKey(), ms);
    rl::PlayerPrefs::SetString(GhostKey(), recording.ToText());
}

// Removes the old ghost first, so every early return leaves the race without one. The best time is
// read before the ghost switch is tested and is therefore known with ghosts off too.
void GameManager::LoadGhost() {
    if (GhostCar* old = ghostcar.get()) Destroy(&old->gameObject());
    ghostcar.reset();
    ghost.reset();
    bestMs = std::max(0, rl::PlayerPrefs::GetInt(BestKey()));
    if (!ghostsOn || !CarsData) return;
    const std::string text = rl::PlayerPrefs::GetString(GhostKey());
    if (text.empty()) return;
    const int level = recording.level;
    const std::string which =
        "ghost of level " + std::to_string(level) + " (" + handling::Name(handling) + ")";
    // Clears the record and the best time together, in the profile and in bestMs. The empty text
    // makes the next load stop quietly instead of warning again. A claimed time of 0 is traced as
    // null.
    auto drop = [&](const std::string& why, int claimed) {
        rl::Trace::Emit("ghost", {{"level", level},
                                  claimed > 0 ? rl::TraceField("time", claimed / 1000.0)
                                              : rl::TraceField("time", nullptr),
                                  {"verified", false}});
        rl::Debug::LogWarning(which + " dropped: " + why);
        rl::PlayerPrefs::SetString(GhostKey(), "");
        rl::PlayerPrefs::SetInt(BestKey(), 0);
        bestMs = 0;
    };
    std::string error;
    std::optional<GhostRecord> record = GhostRecord::FromText(text, error);
    if (!record) return drop("unreadable (" + error + ")", 0);
    if (record->level != level || record->handling != handling)
        return drop("it was recorded on another level or handling", record->ms());
    // The whole drive is simulated here, after the cheaper checks on text, level and handling. A
    // negative finishStep means the line was not reached.
    auto run = std::make_shared<GhostRun>(GhostRun::Replay(*record, *CarsData));
    if (run->finishStep < 0) return drop("its replay never reaches the finish line", record->ms());
    if (!run->Verified())
        return drop("its replay finishes in " + Seconds(run->finishStep * 20) + ", not the stored " +
                        Seconds(record->ms()),
                    record->ms());
    // A record can replay correctly and still belong to another time: one of 83.46 s does not
    // prove a stored best of 80.00 s.
    if (record->ms() != bestMs)
        return drop("its time " + Seconds(record->ms()) + " is not the level's best " + Seconds(bestMs),
                    record->ms());
    rl::Trace::Emit("ghost", {{"level", level}, {"time", record->ms() / 1000.0}, {"verified", true}});
    // Set before the car is made, so the verified run is kept even if no ghost car can be created.
    // The controller and the GhostCar share this one run.
    ghost = run;
    rl::Engine* engine = rl::Engine::Current();
    // The object is chosen by the car number in the record, so car 2 uses "GhostCar2".
    rl::GameObject* car = engine ? engine->Instantiate("GhostCar" + std::to_string(record->car)) : nullptr;
    if (!car) return;
    car->SetActive(true);
    GhostCar* g = car->GetComponent<GhostCar>();
    if (!g) g = car->AddComponent<GhostCar>();
    g->run = run;
    ghostcar = g;
}

}  // namespace redline
