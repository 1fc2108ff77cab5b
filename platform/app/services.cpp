#include "platform/app/services.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/app/platform_commands.h"
#include "platform/console/console.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/net/http.h"
#include "platform/net/url_opener.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Headless runs open no window and no OpenGL context; sound goes to SDL's dummy driver.
std::optional<int> OpenWindow(const RunOptions& o, RunServices& s) {
    if (o.headless) return std::nullopt;
    std::string error;
    s.window = Window::Open({.width = o.windowWidth,
                             .height = o.windowHeight,
                             .allowOffscreen = !o.screenshot.empty(),
                             .command =
                                 [](const std::vector<std::string>& words) {
                                     if (!Console::Has(words.at(0))) return false;
                                     (void)Console::Run(words);
                                     return true;
                                 }},
                            error);
    SetLayoutWindow(s.window.get());
    if (s.window) return std::nullopt;
    std::cerr << "redline: " << error << "\n";
    return 2;
}

std::optional<int> OpenStore(const RunOptions& o, RunServices& s) {
    try {
        fs::path dir = DataDir(o);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) throw StoreError("cannot create the data folder " + dir.string() + ": " + ec.message());
        s.trace->Start();  // from here on, every event is traced: the store's own log lines too
        s.store = Store::Open(dir / "profile.db");
    } catch (const StoreError& e) {
        std::cerr << "redline: the profile store cannot be written: " << e.what() << "\n";
        return 3;
    }
    Store::SetCurrent(s.store.get());
    return std::nullopt;
}

void OpenEngine(RunServices& s) {
    s.engine = std::make_unique<Engine>();
    Engine& engine = *s.engine;
    // Replies that arrived since the last frame are seen by the routines waiting for them.
    engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });
    // Before the first frame, which may make the first request; in the window, beside the first
    // frames, which do not wait for curl to load.
    Http::Prepare(s.window != nullptr);
    engine.AddSystem(Phase::EndOfFrame, [] { UrlOpener::Reap(); });
    if (Window* w = s.window.get()) engine.AddSystem(Phase::Render, [w, &engine] { w->Render(engine); });
    // The frame's writes; a failure is kept for the runner, which ends the run after this frame.
    engine.AddSystem(Phase::Commit, [&s] {
        if (!s.storeError) try {
                s.store->Commit();
            } catch (const StoreError& e) {
                s.storeError = e.what();
            }
        s.trace->Flush();
    });
}

}  // namespace

std::optional<int> OpenServices(const RunOptions& o, RunServices& s) {
    if (auto code = OpenWindow(o, s)) return code;
    s.trace = std::make_unique<TraceWriter>(o.trace);
    if (!s.trace->ok()) {
        std::cerr << "redline: cannot write the trace to " << o.trace << "\n";
        return 2;
    }
    if (auto code = OpenStore(o, s)) return code;
    UrlOpener::SetHeadless(o.headless);
    if (!o.urlOpener.empty()) UrlOpener::SetProgram(o.urlOpener, true);
    // Headless, time runs by frames, not by the wall clock: without --clock the device's clock
    // starts at the system's local time and runs on with the run's real time (frames x dt), so a
    // notification due in an hour arrives after an hour of frames, as it does in the window.
    std::optional<DateTime> clock = o.clock;
    if (!clock && o.headless) {
        DateTime::SetDeviceClock(std::nullopt);
        clock = DateTime::Now().AddSeconds(-Time::realtimeSinceStartup());
    }
    DateTime::SetDeviceClock(clock);
    Random::InitState(o.seed);
    if (o.seedGiven) Random::SetIdSeed(o.seed);
    OpenEngine(s);
    return std::nullopt;
}

}  // namespace rl
