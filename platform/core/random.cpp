#include "platform/core/random.h"

#include <random>

#include "platform/core/context.h"

namespace rl {
namespace {
// The mapping from raw draws to ranges is written out here (not std::uniform_*),
// so the numbers are the same with every standard library.
struct RandomState {
    std::mt19937_64 engine{0x5eed};
    std::optional<std::mt19937_64> ids;  // set when the run was given its seed
};

std::mt19937_64& Source() {
    return Context::Current().Service<RandomState>().engine;
}
}  // namespace

std::string Random::Id(int bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto& ids = Context::Current().Service<RandomState>().ids;
    std::random_device device;
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>((ids ? (*ids)() : device()) & 0xff);
        out += kHex[b >> 4];
        out += kHex[b & 0xf];
    }
    return out;
}

void Random::SetIdSeed(std::optional<std::uint64_t> seed) {
    auto& ids = Context::Current().Service<RandomState>().ids;
    if (seed)
        ids.emplace(*seed ^ 0x1d5eedULL);
    else
        ids.reset();
}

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
