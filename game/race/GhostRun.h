#pragma once
// A ghost: the drive of one run, kept compactly, and its replay. The race's physics steps at a
// fixed 0.02 s whatever the frame rate, so a run is its car, its level, how long the car stood
// before the start and what its driven and steered wheels were given at each fixed step from the
// start signal on (only the changes: the torque and the steering in the Classic handling, where
// the power ramps and the gear's torque make the torque; the gear and the steering in Pro, where
// the engine's speed makes the torque). Replaying that through the same car, track and fixed step
// gives the same run: how a run's time is verified, and the ghost car's path.
#include <optional>
#include <string>
#include <vector>

#include "game/race/Handling.h"
#include "platform/core/math.h"

namespace redline {

struct CarData;

struct GhostRecord {
    static constexpr int kMaxIdle = 500;  // fixed steps of standing kept (the car has long settled)

    struct Change {
        int step = 0;      // from this fixed step of the race on (the first is 1)
        float torque = 0;  // Classic: each driven wheel's motor torque
        int gear = 0;      // Pro: the engaged gear
        float steer = 0;   // the front wheels' steering angle
        bool operator==(const Change&) const = default;
    };

    Handling handling = Handling::Classic;
    int level = 1;
    int car = 1;
    int engine = 1;
    int booster = 1;
    int steps = 0;                      // the finish: fixed steps from the start signal to the finish line
    int idle = 0;                       // fixed steps the car stood on the track before the start signal
    rl::Vec3 start = rl::Vec3::zero();  // where it stood
    std::vector<Change> changes;

    int ms() const { return steps * 20; }
    // Adds the drive of race step `step` when it differs from the latest change.
    void Add(int step, float torque, int gear, float steer);
    // The drive at race step `step`.
    Change At(int step) const;

    // One line of JSON; floats are written so that they read back to the same bits.
    std::string ToText() const;
    // The record, or nullopt with `error` set for a text that is not one.
    static std::optional<GhostRecord> FromText(const std::string& text, std::string& error);
};

// The replay of a record: where its car was after each race step, and at which step it crossed
// the finish line.
struct GhostRun {
    static constexpr int kTailSteps = 100;  // replayed past the line, the car rolling out
    static constexpr int kMaxSteps = 9000;  // 3 minutes of race: a record that runs longer is not one

    GhostRecord record;
    int finishStep = -1;              // -1: it never crossed the line
    std::vector<rl::Vec3> positions;  // index 0: at the start signal, then after each step
    std::vector<rl::Quat> rotations;
    std::vector<float> speeds;  // m/s, after each step

    // It reproduces its record's time, to the step.
    bool Verified() const { return finishStep >= 1 && finishStep == record.steps; }
    // Replays `record` in a run context of its own (fresh clocks, no trace, no store) with the
    // game's templates "RaceGround", "Level<N>" and "Car<N>" and the car's tuning from `data`.
    static GhostRun Replay(const GhostRecord& record, const CarData& data);
};

}  // namespace redline
