/*
 * Times each side in blocks of 50 calls, one block per side in every benchmark iteration, and sums
 * the blocks per side on a steady clock. The results keep the order of the input.
 */
#include "bench/turns.h"

#include <chrono>

namespace bench {

namespace {
constexpr int kBlock = 50;
using Clock = std::chrono::steady_clock;

// Call it after the benchmark loop, when the iteration count is final: 10 iterations that took 5
// ms are 500 calls, so 10 microseconds each.
std::vector<double> PerCall(const benchmark::State& state, const std::vector<Clock::duration>& spent) {
    std::vector<double> us;
    for (const Clock::duration& d : spent)
        us.push_back(std::chrono::duration<double, std::micro>(d).count() /
                     (static_cast<double>(state.iterations()) * kBlock));
    return us;
}
}  // namespace

std::vector<double> MicrosInTurns(benchmark::State& state, const std::vector<std::function<void()>>& steps) {
    std::vector<Clock::duration> spent(steps.size());
    for (auto _ : state)
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const auto t0 = Clock::now();
            for (int i = 0; i < kBlock; ++i) steps[s]();
            spent[s] += Clock::now() - t0;
        }
    return PerCall(state, spent);
}

std::vector<double> MicrosInTurns(benchmark::State& state, const std::vector<Side>& sides) {
    std::vector<Clock::duration> spent(sides.size());
    for (auto _ : state)
        for (std::size_t s = 0; s < sides.size(); ++s) {
            state.PauseTiming();
            // An empty prepare is skipped, but step must be set. The pause keeps this work out of
            // the benchmark's own time, and t0 is read after it.
            if (sides[s].prepare) sides[s].prepare();
            state.ResumeTiming();
            const auto t0 = Clock::now();
            for (int i = 0; i < kBlock; ++i) sides[s].step();
            spent[s] += Clock::now() - t0;
        }
    return PerCall(state, spent);
}

}  // namespace bench
