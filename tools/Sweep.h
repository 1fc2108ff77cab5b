#pragma once
// The progression's promises checked over a grid of races (tools/RaceProbe): at the same meter fill
// (taps) a tap more, a booster level more or a dearer car at equal levels never ends in a nearer
// reward zone nor pays less; a full meter with a booster level more reaches a farther zone wherever
// the track has one; a dearer car at equal levels finishes sooner (by 0.3 s on level 1); a new car
// at stock is no slower than the car before at its third engine level. What the progression tests
// race on a part of the game and `redline-economy --sweep` on the whole of it.
#include <string>
#include <vector>

namespace redline::probe {

struct SweepGrid {
    std::vector<int> levels, cars, engines, boosters;
    int maxTaps = 5;  // taps 0 to this; 5 fills the meter
};

struct SweepBreaks {
    int races = 0;
    int taps = 0;       // a tap more ended in a nearer zone
    int booster = 0;    // a booster level more ended in a nearer zone at the same taps
    int fullMeter = 0;  // a booster level more with a full meter did not reach a farther zone
    int carPay = 0;     // a dearer car at equal levels paid less at the same taps
    int carTime = 0;    // a dearer car at equal levels was not sooner at the finish (by 0.3 s on level 1)
    int newCar = 0;     // a car at stock was slower than the car before at engine 3 (booster 1)
    std::vector<std::string>
        lines;  // one line for each break, as "L7 car1 e6 b6 t1: zone 10 < booster 5's 15"
    int Total() const { return taps + booster + fullMeter + carPay + carTime + newCar; }
};

// Races every level × car × engine × booster × taps of the grid. Booster steps are compared
// between neighbours in `boosters`, cars between neighbours in `cars`; the new-car rule needs
// engines 1 and 3 and booster 1 in the grid.
SweepBreaks Sweep(const SweepGrid& grid);

}  // namespace redline::probe
