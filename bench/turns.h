#pragma once
// Side-by-side timing: what a benchmark compares runs in turns, so that the machine's load and
// clock changes fall on every side alike.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace bench {

// Runs each of `steps` a block of times in turn for as long as the benchmark runs, so that the
// machine's load and clock changes fall on all of them alike; the microseconds per call of each.
std::vector<double> MicrosInTurns(benchmark::State& state, const std::vector<std::function<void()>>& steps);

// A side of a comparison whose state differs from the others': `prepare` sets it up before each
// block of the side's turn, untimed, and `step` is timed.
struct Side {
    std::function<void()> prepare;
    std::function<void()> step;
};
std::vector<double> MicrosInTurns(benchmark::State& state, const std::vector<Side>& sides);

}  // namespace bench
