#pragma once
// The garage's figures of a car: measured by racing the car alone on a flat strip in a run context
// of its own (fresh clocks, no trace, no store), with the game's own car template, tuning, drive,
// power ramps and boost: what the race would give it.
//  - top: the highest reading of the speedometer flat out in top gear, km/h on the dial (which
//    holds at the top gear's top speed);
//  - zero100: seconds from the start of the race to 100 on the dial, shifting at 95% of each
//    gear's top speed as the autoshift does;
//  - boost: km/h on the dial that a full boost meter adds between the booster strip and the reward
//    zones of the run-out (level 1's, unless told).
#include <map>
#include <memory>
#include <tuple>

#include "game/race/CarData.h"

namespace redline {

struct CarStats {
    float top = 0;      // km/h on the dial
    float zero100 = 0;  // s; 0 when the car never gets there
    float boost = 0;    // km/h on the dial
};

// Where a level's run-out lies, metres from the start line.
struct RunOut {
    float finish = 230;       // the finish line
    float boosterAfter = 40;  // the booster strip past the finish line
    float zonesAfter = 25;    // the first reward zone past the booster strip
};

class CarDyno {
public:
    // Races the car template "Car<car>" with the tuning of its levels. About 1,000 frames of two
    // cars; a car number without a template gives zeros.
    static CarStats Measure(const CarData& data, int car, int engine, int booster, const RunOut& runOut = {});
};

// The figures of every car and level asked for so far, each measured once: what the garage shows.
class CarFigures {
public:
    CarFigures(std::shared_ptr<const CarData> data, RunOut runOut)
        : data_(std::move(data)), runOut_(runOut) {}
    // The car's figures at its levels (the nearest valid ones), measured now if they have not been.
    const CarStats& Get(int car, int engine, int booster);
    // The same if they have been measured, else nullptr.
    const CarStats* Find(int car, int engine, int booster) const;
    const CarData& data() const { return *data_; }

private:
    std::shared_ptr<const CarData> data_;
    RunOut runOut_;
    std::map<std::tuple<int, int, int>, CarStats> measured_;
};

}  // namespace redline
