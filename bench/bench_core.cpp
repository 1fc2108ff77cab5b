// Engine overheads: a frame's cost per object, and resuming many waiting routines.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

class Empty : public rl::Component {
public:
    void Update() override {}
};

// One frame with N objects of one empty component; the per-object figure is the time / N.
void BM_FramePerObject(benchmark::State& state) {
    rl::Debug::SetEcho(false);
    rl::Engine engine;
    const auto n = state.range(0);
    for (int i = 0; i < n; ++i) rl::GameObject::Create("o")->AddComponent<Empty>();
    engine.Frame(1.0 / 60);
    for (auto _ : state) engine.Frame(1.0 / 60);
    state.counters["s_per_object"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePerObject)->Arg(1000)->Unit(benchmark::kMicrosecond);

rl::Routine WaitOneFrameForever() {
    for (;;) co_await rl::NextFrame{};
}

// A frame in which 10,000 suspended routines all resume.
void BM_Resume10000Routines(benchmark::State& state) {
    rl::Debug::SetEcho(false);
    rl::Engine engine;
    auto* owner = rl::GameObject::Create("owner")->AddComponent<Empty>();
    for (int i = 0; i < 10000; ++i) owner->StartCoroutine(WaitOneFrameForever());
    engine.Frame(1.0 / 60);
    for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_Resume10000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
