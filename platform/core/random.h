#pragma once
// The game's one uniform random source. Seeded by the runner (--seed), so a run
// with the same seed and script draws the same numbers.
#include <cstdint>

namespace rl {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // An integer in [min, max); min when the range is empty.
    static int Range(int min, int max);
    // A float in [min, max].
    static float Range(float min, float max);
    // A float in [0, 1].
    static float value();
    static double Value01();  // a double in [0, 1)
};

}  // namespace rl
