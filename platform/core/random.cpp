#include "platform/core/random.h"

#include <random>

#include "platform/core/context.h"

namespace rl {
namespace {
// The mapping from raw draws to ranges is written out here (not std::uniform_*),
// so the numbers are the same with every standard library.
struct RandomState {
    std::mt19937_64 engine{0x5eed};
};

std::mt19937_64& Source() {
    return Context::Current().Service<RandomState>().engine;
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    Source().seed(seed);
}

double Random::Value01() {
    return static_cast<double>(Source()() >> 11) * 0x1.0p-53;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Source()() % span));
}

float Random::Range(float min, float max) {
    double u = static_cast<double>(Source()() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace rl
