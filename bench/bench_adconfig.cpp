// The ad-configuration parse against the least any parser of the format must do: one pass that cuts
// the text at "#". The parse keeps its values as owned strings, so the baseline does too; the
// string_view cut is shown beside it for scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsDataHelper.h"

namespace {

// Reads the file at the first call and keeps it for the whole run, so later benchmarks pay no file
// access. Binary mode keeps the bytes as stored. An unreadable file ends the program with code 2,
// so no timings are taken on empty text.
const std::string& WorkedExample() {
    static const std::string text = [] {
        const char* path = REDLINE_SOURCE_DIR "/tests/data/adconfig/worked_example.txt";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bench_adconfig: cannot read %s\n", path);
            std::exit(2);
        }
        return std::string{std::istreambuf_iterator<char>(in), {}};
    }();
    return text;
}

// Uses a fresh helper each time, so its construction and destruction count towards the parse.
// DoNotOptimize keeps the compiler from dropping results that nobody reads.
void ParseOnce(const std::string& text) {
    rl::AdsDataHelper helper;
    bool isAdsdisable = false;
    helper.Initialize(text, "0.1.0", isAdsdisable);
    benchmark::DoNotOptimize(helper);
    benchmark::DoNotOptimize(isAdsdisable);
}

// Yields one section more than there are marks: "a#b" gives "a" and "b", "a#" gives "a" and an
// empty one, and an empty text gives a single empty section.
void SplitOnce(const std::string& text) {
    std::vector<std::string> sections;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('#', from)) != std::string::npos; from = at + 1)
        sections.emplace_back(text, from, at - from);
    // The text after the last mark has no "#" to end it, so the loop leaves it for this line.
    sections.emplace_back(text, from);
    benchmark::DoNotOptimize(sections);
}

// Makes the same cuts without copying characters; the views point into the text, which must
// outlive them. For "a#b" the mark is at 1, "a" is stored, and two characters are dropped to leave
// "b".
void SplitViewsOnce(const std::string& text) {
    std::vector<std::string_view> sections;
    std::string_view rest(text);
    for (std::size_t at; (at = rest.find('#')) != std::string_view::npos; rest.remove_prefix(at + 1))
        sections.push_back(rest.substr(0, at));
    sections.push_back(rest);
    benchmark::DoNotOptimize(sections);
}

void BM_AdConfigParseWorkedExample(benchmark::State& state) {
    const auto& text = WorkedExample();
    for (auto _ : state) ParseOnce(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdConfigParseWorkedExample);

void BM_AdConfigSplitAtHash(benchmark::State& state) {
    const auto& text = WorkedExample();
    for (auto _ : state) SplitOnce(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdConfigSplitAtHash);

void BM_AdConfigSplitAtHashViews(benchmark::State& state) {
    const auto& text = WorkedExample();
    for (auto _ : state) SplitViewsOnce(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdConfigSplitAtHashViews);

// Both in alternating rounds, so that the ratio sees the same machine state; goal: ratio <= 5.
void BM_AdConfigParseVsSplit(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& text = WorkedExample();
    // Timing 256 calls at once keeps the cost of reading the clock small beside the work measured.
    constexpr int kRound = 256;
    Clock::duration parse{}, split{};
    // The library's own time for an iteration covers both halves, so the separate figures are
    // reported as counters.
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) ParseOnce(text);
        auto t1 = Clock::now();
        for (int i = 0; i < kRound; ++i) SplitOnce(text);
        auto t2 = Clock::now();
        parse += t1 - t0;
        split += t2 - t1;
    }
    // Total calls of each kind: 10 iterations make 2560, which turns the summed durations into
    // nanoseconds per call.
    const double rounds = static_cast<double>(state.iterations()) * kRound;
    const double parseNs = std::chrono::duration<double, std::nano>(parse).count() / rounds;
    const double splitNs = std::chrono::duration<double, std::nano>(split).count() / rounds;
    state.counters["parse_ns"] = parseNs;
    state.counters["split_ns"] = splitNs;
    state.counters["ratio"] = parseNs / splitNs;
}
BENCHMARK(BM_AdConfigParseVsSplit);

// Time against length: the worked example with its more-games list and version list grown to about
// `n` bytes. The fitted complexity should come out as O(N).
std::string GrownExample(std::size_t n) {
    const auto& base = WorkedExample();
    const std::string record = "!com:studio.|app:bikestunt|url:store:bikestunt|img:1|show:Yes";
    const std::string version = ";0.9";
    std::string more, versions;
    // Each pass adds 65 bytes, 61 for the record and 4 for the version, so the result overshoots n
    // by at most 64. If the base already has n bytes, it comes back unchanged.
    while (base.size() + more.size() + versions.size() < n) {
        more += record;
        versions += version;
    }
    std::string text = base;
    // Both markers must occur in the worked example, as insert throws when find returns npos. The
    // second search runs on the already grown text, so its position allows for the first
    // insertion.
    text.insert(text.find("#rate:"), more);
    text.insert(text.find("#priority:"), versions);
    return text;
}

void BM_AdConfigParseScaling(benchmark::State& state) {
    // Built before the loop, so growing the text is not timed.
    const auto text = GrownExample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) ParseOnce(text);
    // The fit uses the real length, because the text can be longer than the size asked for.
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Steps by four from 1024 to 1048576 bytes, which makes six sizes.
BENCHMARK(BM_AdConfigParseScaling)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

}  // namespace
