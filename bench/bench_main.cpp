// redline-bench: Google Benchmark's own table, then the figures the project keeps side by side, each
// with its goal, from the same run (bench/README.md lists them with the commands that made them).
// With --benchmark_repetitions=N a figure is the median of the N repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One kept figure: a counter of a benchmark (by its full name), and its goal if it has one.
struct Figure {
    // Printed as it stands; two leading spaces set a row under the one above it.
    const char* what;
    // Has to equal the run's full name, arguments and settings included, or the row reads "not
    // run". A benchmark registered with Arg(0) and Iterations(15) is looked up as
    // "/0/iterations:15" after its function's name, so changing either there means changing it
    // here.
    const char* benchmark;
    const char* counter;
    // None prints the value without a verdict and can't count as missed.
    enum class Goal { None, AtMost, AtLeast } goal = Goal::None;
    // Read only when goal isn't None; the bound itself still meets the goal.
    double bound = 0;
};

// Built on the first call and kept for the whole run, so the reference stays valid. The summary
// prints its rows in this order.
const std::vector<Figure>& Figures() {
    using G = Figure::Goal;
    static const std::vector<Figure> figures = {
        {"race frame / bare Bullet, 1 car", "BM_InGamesFrame/1", "ratio_hand", G::AtMost, 1.15},
        {"race frame / bare Bullet, 3 cars", "BM_InGamesFrame/3", "ratio_hand", G::AtMost, 1.15},
        {"Pro race frame / Classic, 1 car", "BM_ProVsClassicFrame/1", "ratio", G::AtMost, 1.1},
        {"Pro race frame / Classic, 3 cars", "BM_ProVsClassicFrame/3", "ratio", G::AtMost, 1.1},
        {"headless race, simulated s per wall s", "BM_HeadlessRace/iterations:10/real_time",
         "sim_s_per_wall_s", G::AtLeast, 200},
        {"configuration parse / bare split", "BM_AdConfigParseVsSplit", "ratio", G::AtMost, 5},
        {"store read / hash map", "BM_StoreReadVsMap", "ratio", G::AtMost, 2},
        {"512x512 JPEG icon decode / bare libjpeg", "BM_Picture_Jpeg512_GameVsBare", "ratio", G::AtMost, 1.5},
        {"console / nginx, configuration 200, req/s", "BM_ConsoleVsNginx/iterations:1/real_time", "ratio",
         G::AtLeast, 0.5},
        {"console / nginx, configuration 304, req/s", "BM_ConsoleVsNginx/iterations:1/real_time", "ratio_304",
         G::AtLeast, 0.5},
        {"  console 200 (req/s)", "BM_ConsoleVsNginx/iterations:1/real_time", "console_rps"},
        {"  nginx 200 (req/s)", "BM_ConsoleVsNginx/iterations:1/real_time", "nginx_rps"},
        {"  console 200 p99 (us)", "BM_ConsoleVsNginx/iterations:1/real_time", "console_p99_us"},
        {"  nginx 200 p99 (us)", "BM_ConsoleVsNginx/iterations:1/real_time", "nginx_p99_us"},
        {"  console 304 (req/s)", "BM_ConsoleVsNginx/iterations:1/real_time", "console_304_rps"},
        {"  nginx 304 (req/s)", "BM_ConsoleVsNginx/iterations:1/real_time", "nginx_304_rps"},
        {"  console 304 p99 (us)", "BM_ConsoleVsNginx/iterations:1/real_time", "console_304_p99_us"},
        {"  nginx 304 p99 (us)", "BM_ConsoleVsNginx/iterations:1/real_time", "nginx_304_p99_us"},
        {"race frame, 1 car (us)", "BM_InGamesFrame/1", "race_us"},
        {"garage frame with the turntable (us)", "BM_GarageTurntableFrame", "path_us"},
        {"  / the same garage frame, car at rest", "BM_GarageTurntableFrame", "ratio"},
        {"more-games page with eight icons (us)", "BM_MoreGamesPageFrame", "path_us"},
        {"  / the same frame without the page", "BM_MoreGamesPageFrame", "ratio"},
        {"frame that delivers a notification (us)", "BM_NotificationFrame", "path_us"},
        {"  / a frame that delivers none", "BM_NotificationFrame", "ratio"},
        {"an analytics event in its frame, on disk (us)", "BM_EventFrame/1", "event_us", G::AtMost, 2},
        {"  / a 60 Hz frame (%)", "BM_EventFrame/1", "frame_pct", G::AtMost, 1},
        {"  the same, profile in memory (us)", "BM_EventFrame/0", "event_us"},
        {"events server into SQLite (events/s)", "BM_IngestSqlite/min_time:2.000", "ingest_per_s", G::AtLeast,
         50000},
        {"  / a bare insert loop into SQLite", "BM_IngestSqlite/min_time:2.000", "ratio", G::AtLeast, 0.5},
        {"events server into ClickHouse (events/s)", "BM_IngestClickHouse/min_time:2.000", "ingest_per_s",
         G::AtLeast, 200000},
        {"  / a bare insert loop into ClickHouse", "BM_IngestClickHouse/min_time:2.000", "ratio", G::AtLeast,
         0.5},
        {"promotion page's first frames over 33 ms, 128 px pictures (ms)",
         "BM_PromoFirstShow/128/iterations:1", "worst_ms", G::AtMost, 33},
        {"  the same, 4096 px pictures (ms)", "BM_PromoFirstShow/4096/iterations:1", "worst_ms", G::AtMost,
         33},
        {"  a frame's picture uploads, 4096 px pictures (ms)", "BM_PromoFirstShow/4096/iterations:1",
         "upload_ms", G::AtMost, 4},
        {"  peak resident size, 4096 px pictures (MB)", "BM_PromoFirstShow/4096/iterations:1", "rss_mb"},
        {"mediation debugger overlay open, a frame (ms)", "BM_DebuggerOverlayFrame/0/iterations:15",
         "overlay_ms", G::AtMost, 0.5},
        {"  frame with it closed / without it", "BM_DebuggerOverlayFrame/0/iterations:15", "closed_ratio"},
        {"  the overlay's work, on one driver thread (ms)", "BM_DebuggerOverlayFrame/1/iterations:15",
         "overlay_ms"},
        {"  frame with it closed / without it, one thread", "BM_DebuggerOverlayFrame/1/iterations:15",
         "closed_ratio", G::AtMost, 1.05},
    };
    return figures;
}

// The console table as usual, and every run's counters kept for the summary.
class SideBySide : public benchmark::ConsoleReporter {
public:
    // Copies each usable run's counters under the benchmark's name, for Finalize to look up once
    // everything has run.
    void ReportRuns(const std::vector<Run>& runs) override {
        // Prints the usual table; without this call the override would silence it.
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median of the repetitions stands for the benchmark.
        for (const Run& r : runs) {
            // A benchmark that ended in SkipWithError leaves no values, so its figures show as
            // "not run" rather than as a zero.
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // The mean and the deviation carry the same run name as the repetitions and would
            // overwrite their values.
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = r.run_name.str();
            // Single runs overwrite one another until a median arrives, and can't replace it
            // afterwards. Repetitions giving 1.0, 1.1 and 1.3 leave 1.3 at first, then the median
            // puts 1.1 in its place.
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            auto& kept = counters_[name];
            for (const auto& [counter, c] : r.counters) kept[counter] = c.value;
        }
    }

    // Prints the summary after the library's own closing output, from the counters gathered by
    // ReportRuns.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nSide by side (one run):\n");
        int missed = 0;
        for (const Figure& f : Figures()) {
            const std::optional<double> v = Value(f.benchmark, f.counter);
            std::string goal;
            if (f.goal == Figure::Goal::AtMost) goal = "<= " + Text(f.bound);
            if (f.goal == Figure::Goal::AtLeast) goal = ">= " + Text(f.bound);
            const char* verdict = "";
            // A figure without a value is neither met nor missed, so a filtered run doesn't report
            // goals it never measured.
            if (!v) {
                verdict = "not run";
            } else if (f.goal != Figure::Goal::None) {
                // Compares the unrounded value: 1.151 against a bound of 1.15 is printed as 1.15
                // and still counts as MISSED.
                const bool met = f.goal == Figure::Goal::AtMost ? *v <= f.bound : *v >= f.bound;
                verdict = met ? "met" : "MISSED";
                missed += met ? 0 : 1;
            }
            // The temporary strings live until printf returns, so their c_str() pointers hold. A
            // label longer than 44 characters pushes its row's columns right instead of being cut.
            std::printf("  %-44s %12s  %-9s %s\n", f.what, v ? Text(*v).c_str() : "-", goal.c_str(), verdict);
        }
        if (missed > 0) std::printf("%d goal(s) missed\n", missed);
    }

private:
    // Empty both when the benchmark has no kept run and when its runs lack that counter; find
    // leaves the maps unchanged.
    std::optional<double> Value(const std::string& benchmark, const std::string& counter) const {
        auto b = counters_.find(benchmark);
        if (b == counters_.end()) return std::nullopt;
        auto c = b->second.find(counter);
        if (c == b->second.end()) return std::nullopt;
        return c->second;
    }
    static std::string Text(double v) {
        char buf[32];
        // From 100 up whole numbers, below that three significant digits: 50000 stays "50000",
        // where %.3g would give "5e+04", and 0.5 stays "0.5".
        std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : "%.3g", v);
        return buf;
    }
    // Full run name, then counter name, to the last value kept.
    std::map<std::string, std::map<std::string, double>> counters_;
    // Names whose values already come from a median.
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so it must come before the check for leftovers.
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SideBySide reporter;
    // Calls ReportRuns as results come in and Finalize at the end.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Missed goals show only in the printed summary; the exit status is 0 with or without them.
    return 0;
}
