// The store's read path against a plain hash map, and the cost of one frame's commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/turns.h"
#include "platform/store/store.h"

namespace {

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back((i % 2 ? "engineupgrade" : "IsCarUnlock") + std::to_string(i));
    return keys;
}

void BM_MapLookup(benchmark::State& state) {
    const auto keys = Keys();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 64; ++i) map[keys[i]] = i;
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i++ & 63]);
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_MapLookup);

void BM_StoreGetInt(benchmark::State& state) {
    const auto keys = Keys();
    auto store = rl::Store::InMemory();
    for (int i = 0; i < 64; ++i) store->SetInt(keys[i], i);
    store->Commit();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[i++ & 63]));
}
BENCHMARK(BM_StoreGetInt);

// Both reads in turns, so that the ratio sees the same machine state; goal: ratio <= 2.
void BM_StoreReadVsMap(benchmark::State& state) {
    const auto keys = Keys();
    std::unordered_map<std::string, int> map;
    auto store = rl::Store::InMemory();
    for (int i = 0; i < 64; ++i) {
        map[keys[i]] = i;
        store->SetInt(keys[i], i);
    }
    store->Commit();
    std::size_t a = 0, b = 0;
    const std::vector<double> us =
        bench::MicrosInTurns(state, {[&] { benchmark::DoNotOptimize(store->GetInt(keys[a++ & 63])); },
                                     [&] { benchmark::DoNotOptimize(map.find(keys[b++ & 63])->second); }});
    state.counters["store_ns"] = us[0] * 1000;
    state.counters["map_ns"] = us[1] * 1000;
    state.counters["ratio"] = us[0] / us[1];
}
BENCHMARK(BM_StoreReadVsMap);

// 50 writes and their commit, as at the end of a busy frame, into a file store.
void BM_StoreCommitFrame(benchmark::State& state) {
    const auto keys = Keys();
    const auto dir =
        std::filesystem::temp_directory_path() / ("redline-bench-store-" + std::to_string(getpid()));
    {
        auto store = rl::Store::Open(dir / "store.db");
        int v = 0;
        for (auto _ : state) {
            for (int w = 0; w < 50; ++w) store->SetInt(keys[w], ++v);
            store->Commit();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreCommitFrame)->Unit(benchmark::kMicrosecond);

// --dump-store of a store with N keys (a profile grown by hand or by a long-lived bug).
void BM_StoreToJson(benchmark::State& state) {
    auto store = rl::Store::InMemory();
    for (int i = 0; i < state.range(0); ++i) store->SetInt("key" + std::to_string(i), i);
    store->Commit();
    for (auto _ : state) benchmark::DoNotOptimize(store->ToJson());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StoreToJson)
    ->RangeMultiplier(10)
    ->Range(2'000, 200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
