#pragma once
// The game's one uniform random source. Seeded by the runner (--seed), so a run
// with the same seed and script draws the same numbers.
#include <cstdint>
#include <optional>
#include <string>

namespace rl {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // A random id of `bytes` bytes as lowercase hex (an installation's, a session's), apart from the
    // game's draws. Unpredictable, unless the run was given its seed (`given`): then the ids follow
    // from it as well, so that a run's trace repeats with its seed.
    static std::string Id(int bytes);
    static void SetIdSeed(std::optional<std::uint64_t> seed);
    // An integer in [min, max); min when the range is empty.
    static int Range(int min, int max);
    // A float in [min, max].
    static float Range(float min, float max);
    // A float in [0, 1].
    static float value();
    static double Value01();  // a double in [0, 1)
};

}  // namespace rl
