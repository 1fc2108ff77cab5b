#pragma once
// What a race tells the player about the shifting: the cue of each shift (PERFECT, GOOD, EARLY,
// LATE) and of the launch, the time each one lost against a perfect one, and the speed over time
// for the shift report's chart.
//  - Classic judges a shift by the share of the gear's top speed the dial shows: 93 - 97%
//    PERFECT, 85 - 97% GOOD, below EARLY, above LATE.
//  - Pro judges it by the engine speed against the gear's green window (ProEngine.h).
//  - The launch: gear 1 engaged within 0.15 s of the countdown's end is a PERFECT LAUNCH, up to
//    0.4 s after it GOOD, earlier EARLY, later LATE.
// The time a shift lost is what the car took to gain speed in the gear it was in against the gear
// that pulls harder, between the shift and the perfect shift point (an early shift: in the next gear
// too soon; a late one: in this gear too long, and the seconds it spent on the limiter). It can be
// below zero: a Classic gear above pulls harder at any speed, so an early shift gains time there.
#include <string>
#include <vector>

#include "game/race/Handling.h"
#include "game/race/ProEngine.h"

namespace redline {

enum class Cue { Perfect, Good, Early, Late };
const char* CueName(Cue cue);  // "PERFECT", "GOOD", "EARLY", "LATE"

Cue ClassicCue(float fraction);                         // fraction of the gear's top speed on the dial
Cue ProCue(const ShiftWindow& window, float fraction);  // fraction of the rev limit
Cue LaunchCue(double seconds);  // gear 1 engaged this long after the countdown's end (< 0: before)

// The drive of the player's car as the shift coach weighs it: the force it gets at a speed in a
// gear, at the full power ramps.
struct DriveModel {
    Handling handling = Handling::Classic;
    std::vector<int> gearSpeed;  // Classic: per gear, the dial's top speed and the gear's torque
    float classicTorque =
        5;           // Classic: the wheel torque per unit of gear torque (the power ramp x the car's)
    ProGearbox pro;  // Pro
    float mass = 1000, drag = 0.14f, grip = 1.6f, radius = 0.34f;
    int drivenWheels = 2;
    int wheels = 4;

    int gears() const { return static_cast<int>(gearSpeed.size()); }
    // The force that speeds the car up in `gear` at `speed` (m/s): the driven wheels' pull within
    // their grip, less the drag.
    float NetForce(int gear, float speed) const;
    // The perfect shift point up from `gear`, m/s.
    float PerfectSpeed(int gear) const;
    // What the shift judges: the fraction of the gear's top speed (Classic) or of the rev limit (Pro).
    float Judged(int gear, float speed) const;
    Cue Judge(int gear, float speed) const;
    // Seconds the shift up from `gear` at `speed` lost against a perfect one; `limiterSeconds`, the
    // time the engine spent on its limiter in that gear, counts whole.
    double LostSeconds(int gear, float speed, double limiterSeconds = 0) const;
};

struct ShiftRecord {
    int gear = 0;  // the gear shifted into
    Cue cue = Cue::Good;
    float judged = 0;  // fraction (Classic) or of the rev limit (Pro)
    int lostMs = 0;
    float time = 0;   // race seconds
    float speed = 0;  // km/h on the dial
};

struct LaunchRecord {
    bool made = false;
    Cue cue = Cue::Good;
    int ms = 0;      // after the countdown's end (< 0: before)
    int lostMs = 0;  // the car waited in neutral after the start this long
};

// One race's shifting, for the report.
struct ShiftReport {
    LaunchRecord launch;
    std::vector<ShiftRecord> shifts;
    std::vector<std::pair<float, float>> speed;  // (race seconds, km/h on the dial)

    int TotalLostMs() const;
    // "LAUNCH  PERFECT  +0 ms", "1-2  GOOD  +35 ms", ...: one line per row of the page.
    std::vector<std::string> Lines() const;
};

// "+35 ms", "-120 ms", "+1.24 s".
std::string LostText(int ms);

}  // namespace redline
