// The game in its window, as a player starts it and plays it, on whatever OpenGL the machine has
// (SDL's offscreen driver when there is no display, which on a machine without a graphics card is
// Mesa's software renderer). The game runs as its own process, as a player's would.
//  - BM_ColdStart: from starting the process to its first presented frame (the game's `startup`
//    trace line; the game starts at its first scene, as a player's does), against redline-bare-gl (an SDL
//    window, a GL 3.3 context and one cleared frame) built in the same run; runs alternate, the medians are
//    compared (goal: ratio <= 1.5), with the peak resident sizes of both. first_launch_ms is the game's first
//    start on a fresh profile and an empty driver shader cache.
//  - BM_ScriptedMinute/low|medium|high: bench/minute.script (two races at level 4 against two AI
//    cars: countdown, race, boost, result page) at 1280x720 at that quality; the `frames` figures
//    of the run (goal at the renderer's default level: over_pct <= 1), its peak resident size
//    against the bare program's (goal: at most 40 MB more), and the machine's load.
//  - BM_HeadlessMinute: the same minute headless (as fast as it runs): its peak resident size
//    (about 31 MB before the window's work).
//  - BM_DriverFloor/N: the bare program drawing N one-line shader programs for ten frames
//    (`redline-bare-gl --programs N`), against the bare program: what the driver alone holds once it
//    shades, and for each program more, with none of the game's work.
// The figures depend on the machine and on what else runs on it; load_1min is /proc/loadavg's
// one-minute load when the run ended.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

using namespace bench;

bool IsStartup(const std::string& line) {
    return line.find("\"ev\":\"startup\"") != std::string::npos;
}

std::string Game() {
    return (BuildDir() / "redline").string();
}

std::string Script(const std::string& name) {
    return (fs::path(REDLINE_SOURCE_DIR) / "bench" / name).string();
}

// A profile that has started before (first-run keys written, the driver's programs kept, the name
// prompt passed, so the player's car is "You"), at `level`.
void Prepare(const fs::path& data, int level, const std::vector<std::string>& scene) {
    const fs::path setup = data.parent_path() / (data.filename().string() + ".script");
    std::ofstream(setup) << "store int Level " << level << "\nstore str IscolorHealpshown true\nwait 0.2\n";
    std::vector<std::string> args{Game(), "--data-dir", data.string(), "--script", setup.string()};
    args.insert(args.end(), scene.begin(), scene.end());
    Launch(args, {}, [](auto&) { return false; });
}

// The minute starts in the race scene, past the splash and the consent page.
const std::vector<std::string> kRaceScene{"--scene", "InGames"};

void BM_ColdStart(benchmark::State& state) {
    const std::string bare = (BuildDir() / "redline-bare-gl").string();
    const fs::path dir = Temp("cold");
    const fs::path data = dir / "data";
    const fs::path quit = dir / "quit.script";
    std::ofstream(quit) << "quit\n";
    Prepare(data, 1, {});
    std::vector<double> game, base, gameRss, baseRss;
    nlohmann::json startup;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            Run b = Launch({bare}, {}, [](const std::string& l) { return l == "presented"; });
            Run g = Launch({Game(), "--data-dir", data.string(), "--script", quit.string(), "--trace", "-"},
                           {}, IsStartup);
            if (b.untilLineMs < 0 || g.untilLineMs < 0) {
                state.SkipWithError("no window: the bare program or the game did not present a frame");
                return;
            }
            base.push_back(b.untilLineMs);
            game.push_back(g.untilLineMs);
            baseRss.push_back(b.peakRssMb);
            gameRss.push_back(g.peakRssMb);
            for (const auto& l : g.lines)
                if (IsStartup(l)) startup = nlohmann::json::parse(l);
        }
    }
    // A first start: a fresh profile and an empty driver cache.
    const fs::path fresh = dir / "fresh";
    Run first =
        Launch({Game(), "--data-dir", (fresh / "data").string(), "--script", quit.string(), "--trace", "-"},
               {"MESA_SHADER_CACHE_DIR=" + (fresh / "mesa").string()}, IsStartup);
    state.counters["bare_ms"] = Median(base);
    state.counters["game_ms"] = Median(game);
    state.counters["ratio"] = Median(game) / Median(base);
    state.counters["first_launch_ms"] = first.untilLineMs;
    state.counters["bare_rss_mb"] = Median(baseRss);
    state.counters["game_rss_mb"] = Median(gameRss);
    for (const char* part : {"window", "renderer", "load", "draw"})
        if (startup.contains(part))
            state.counters[std::string("in_") + part + "_ms"] = startup[part].get<double>();
    state.counters["load_1min"] = Load();
    fs::remove_all(dir);
}
BENCHMARK(BM_ColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScriptedMinute(benchmark::State& state) {
    static const char* const kLevels[] = {"low", "medium", "high"};
    const std::string quality = kLevels[state.range(0)];
    const fs::path dir = Temp("minute-" + quality);
    const fs::path data = dir / "data", trace = dir / "trace.jsonl";
    Prepare(data, 4, kRaceScene);
    Run bare = Launch({(BuildDir() / "redline-bare-gl").string()}, {}, [](auto&) { return false; });
    Run run;
    for (auto _ : state)
        run = Launch({Game(), "--quality", quality, "--scene", "InGames", "--data-dir", data.string(),
                      "--script", Script("minute.script"), "--trace", trace.string()},
                     {}, [](auto&) { return false; });
    std::ifstream in(trace);
    nlohmann::json frames;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"ev\":\"frames\"") != std::string::npos) frames = nlohmann::json::parse(line);
    if (run.status != 0 || frames.is_null()) {
        state.SkipWithError("the scripted minute did not finish in the window");
        return;
    }
    state.counters["frames"] = frames["count"].get<double>();
    state.counters["fps"] = frames["fps"].get<double>();
    state.counters["p50_ms"] = frames["p50"].get<double>();
    state.counters["p99_ms"] = frames["p99"].get<double>();
    state.counters["max_ms"] = frames["max"].get<double>();
    state.counters["over_pct"] = frames["over"].get<double>();
    state.counters["cpu_ms"] = frames["cpu"].get<double>();
    state.counters["gpu_ms"] = frames["gpu"].get<double>();
    state.counters["rss_mb"] = run.peakRssMb;
    state.counters["rss_over_bare_mb"] = run.peakRssMb - bare.peakRssMb;
    state.counters["seconds"] = run.totalMs / 1000;
    state.counters["load_1min"] = Load();
    fs::remove_all(dir);
}
BENCHMARK(BM_ScriptedMinute)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessMinute(benchmark::State& state) {
    const fs::path dir = Temp("minute-headless");
    const fs::path data = dir / "data";
    Prepare(data, 4, kRaceScene);
    Run run;
    for (auto _ : state)
        run = Launch({Game(), "--headless", "--scene", "InGames", "--data-dir", data.string(), "--script",
                      Script("minute.script")},
                     {}, [](auto&) { return false; });
    if (run.status != 0) {
        state.SkipWithError("the scripted minute did not finish headless");
        return;
    }
    state.counters["rss_mb"] = run.peakRssMb;
    state.counters["seconds"] = run.totalMs / 1000;
    fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DriverFloor(benchmark::State& state) {
    const std::string bare = (BuildDir() / "redline-bare-gl").string();
    const std::string programs = std::to_string(state.range(0));
    std::vector<double> plain, drawn;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            Run b = Launch({bare}, {}, [](auto&) { return false; });
            Run d = Launch({bare, "--programs", programs}, {}, [](auto&) { return false; });
            if (b.status != 0 || d.status != 0) {
                state.SkipWithError("the bare program did not draw");
                return;
            }
            plain.push_back(b.peakRssMb);
            drawn.push_back(d.peakRssMb);
        }
    state.counters["bare_rss_mb"] = Median(plain);
    state.counters["rss_mb"] = Median(drawn);
    state.counters["rss_over_bare_mb"] = Median(drawn) - Median(plain);
}
BENCHMARK(BM_DriverFloor)->Arg(1)->Arg(4)->Arg(12)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
