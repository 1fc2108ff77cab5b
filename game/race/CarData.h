#pragma once
// The car tuning asset: each car's physics (mass, drag, grip, torque), engine records (gear
// speeds, prices) and booster records (strength, prices), indexed by upgrade level, and the reward
// zones' braking. `Tune` derives what one car races with at its levels; every reader of the tuning
// (the race controller, the garage's figures, the tools) goes through it. Record 0 of the engine
// and booster lists is not used.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/race/ProEngine.h"

namespace redline {

struct EnginePower {
    std::vector<int> garespeed;  // per gear: top speed on the speedometer scale, and motor torque
    std::vector<int> firevalu;   // carried in the data, not read
    int price = 0;               // coins for the next engine upgrade from this level (times the car number)
};

struct BosterPower {
    int bosterPower = 0;  // booster strength at this level
    int price = 0;        // coins for the next booster upgrade from this level (times the car number)
};

// A car's body and drive, whatever its levels.
struct CarPhysics {
    float mass = 1000;   // kg
    float drag = 0.14f;  // 1/s: air and rolling resistance (Rigidbody::drag)
    float grip = 1.6f;   // the tyres' forward friction: drive force per newton of load
    float torque = 1;    // the engine's torque over the gear torque of the engine record
};

// What one car races with at its engine and booster levels.
struct CarTuning {
    int car = 1;
    int engine = 1;   // the engine level used: the nearest the records hold
    int booster = 1;  // the booster level used: the nearest the records hold
    CarPhysics physics;
    std::vector<int> gearSpeed;    // per gear: top speed on the dial, and the gear's torque
    std::vector<float> fireValue;  // per gear: overspeed limit in m/s (the dial's top speed / 10)
    float maxboosterval = 0;       // the booster's strength: a full meter's boost amount
    float zoneDrag = 5;            // drag each reward zone adds with an empty meter
    // The Pro handling's gearbox: the gear tops (the dial's top speeds), the engine's torque
    // raised by the car's torque and by the engine level (as its top gear's speed grows).
    ProGearbox pro;
};

// What a boost amount b (the meter's fill times the booster's strength) adds to the car's boost
// factor: it grows with the square of the meter, b (b - 1) / 2 above 1 and nothing up to 1, which
// is 0 + 1 + ... + (b - 1) for a whole b. The meter's taps of 0.2 are not exact in floats (4 taps
// of a strength of 5 give 4.0000005): b is taken to a thousandth first.
float BoostGrowth(float amount);

struct CarData {
    std::vector<CarPhysics> cars;  // by car number; entry 0 unused
    std::vector<EnginePower> engine;
    std::vector<BosterPower> booster;
    float zoneDrag = 5;
    ProEngine pro;  // the Pro handling's engine, for every car

    // The record of an upgrade level; a level outside the list (a damaged save) reads record 1.
    const EnginePower& Engine(int level) const;
    const BosterPower& Booster(int level) const;
    // The nearest upgrade level the records hold (1 to the last record); a list of one record
    // holds none and gives 1.
    int ValidEngine(int level) const;
    int ValidBooster(int level) const;
    // A car's physics; a number no entry holds gives car 1 (or the defaults without any).
    const CarPhysics& Car(int car) const;
    // The coins the next upgrade from this level costs on this car: the record's price times the
    // car number, shown and charged alike.
    long long EnginePrice(int car, int level) const;
    long long BoosterPrice(int car, int level) const;

    // The tuning of `car` at engine level `engine` and booster level `booster` (nearest valid
    // levels), for `gears` gears. Gear k's top speed is the engine record's, plus 10 x the car
    // number from gear 2 on for cars from 2 on; the overspeed limits are a tenth of it.
    CarTuning Tune(int car, int engine, int booster, int gears) const;

    // Parses the JSON form ({"cars": [{"mass": kg, "drag": d, "grip": g, "torque": t}, ...],
    // "zoneDrag": d, "engine": [{"garespeed": [...], "firevalu": [...], "price": n}, ...],
    // "booster": [{"bosterPower": n, "price": n}, ...], "pro": {...}}); "cars" (first entry car 1),
    // "zoneDrag" and "pro" (the Pro engine: revLimit, redLine, idle, launch, torque, refSpeed on the
    // dial, gearFactor, window, perfect, curve as [[fraction, share], ...]) may be left out. Every engine
    // record needs at least `gears` gear speeds, and both lists need records 0 and 1. An error message on
    // failure.
    static std::optional<std::string> Parse(const std::string& text, int gears, CarData& out);
    // Reads and parses a file; on failure logs the reason and returns nullptr.
    static std::shared_ptr<const CarData> Load(const std::string& path, int gears);
};

}  // namespace redline
