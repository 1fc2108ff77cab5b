// The mediation debugger's overlay on the renderer the machine has (SDL's offscreen driver where there
// is no display: Mesa's software renderer on a machine without a graphics card). The whole game as
// the runner boots it (the garage, the kept framework with three networks ready after consent, a
// dozen requests in the log), and each frame's game work and UI pass drawn into a 1280x720 window,
// the driver waited for (glFinish), in turns of 20 frames:
//  - open: the overlay up, its lines refreshed as it does;
//  - closed: the overlay closed, as a player has it;
//  - absent: the debugger's object switched off, as if the game had none.
// /0: the driver with its own threads, as the game runs it; the figures are wall-clock time a frame.
// /1: the driver drawing on the frame's own thread (LP_NUM_THREADS=0); the figures are that thread's
//     processor time: all the work the overlay adds, whatever share of the machine other programs take.
// Counters: open_us, closed_us, absent_us (a frame each), overlay_ms (open - closed: the overlay's
// cost a frame, goal <= 0.5 at /0) and closed_ratio (closed / absent: about 1, nothing while closed).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <functional>
#include "ads/JAdController.h"
#include "bench/game_world.h"
#include "hub/MediationDebugger.h"
#include "platform/core/gameobject.h"
#include "platform/render/text_cache.h"
#include "platform/render/ui_renderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// An SDL window with an OpenGL 3.3 core context, current while it lives.
class GlWindow {
public:
    GlWindow() {
        const char* display = std::getenv("DISPLAY");
        if (!(display && *display)) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL);
        if (window_) gl_ = SDL_GL_CreateContext(window_);
    }
    ~GlWindow() {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return gl_ != nullptr; }
    std::string renderer() const {
        const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return r ? r : "";
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

// The game for a returning player who has consented, with a dozen requests in the mediation log to show.
struct Game : bench::GameWorld {
    Game()
        : GameWorld({.privacyAccepted = true,
                     .settleFrames = 180}) {  // the configuration, the networks' first loads
        if (rl::JAdController* c = rl::JAdController::instance.alive())
            for (int i = 0; i < 12; ++i) {
                c->ShowAd(std::string_view(i % 2 ? "levelCom" : "menu"));
                Frames(10);
            }
        Frames(240);
    }
};

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// LP_NUM_THREADS=0 while the benchmark runs, when asked (the games that other benchmarks start must
// not inherit it).
class OneDriverThread {
public:
    explicit OneDriverThread(bool on) : set_(on && std::getenv("LP_NUM_THREADS") == nullptr) {
        if (set_) setenv("LP_NUM_THREADS", "0", 1);
    }
    ~OneDriverThread() {
        if (set_) unsetenv("LP_NUM_THREADS");
    }

private:
    bool set_;
};

void BM_DebuggerOverlayFrame(benchmark::State& state) {
    const bool oneThread = state.range(0) == 1;
    OneDriverThread driver(oneThread);
    GlWindow window;
    if (!window.ok()) return state.SkipWithError("no OpenGL 3.3 context");
    std::string error;
    rl::gfx::TextCache text;
    rl::gfx::UiRenderer ui;
    if (!text.Init(error) || !ui.Init(error)) return state.SkipWithError(error.c_str());
    Game game;
    rl::MediationDebugger* debugger = rl::MediationDebugger::instance.alive();
    if (!debugger) return state.SkipWithError("no mediation debugger");
    rl::GameObject& object = debugger->gameObject();
    const rl::Vec2 size{kWidth, kHeight};
    auto frame = [&] {
        game.Frame();
        ui.Draw(size, text);
        text.EndFrame();
        glFinish();
    };
    // The first opening builds the overlay and draws its texts once.
    debugger->Open();
    for (int i = 0; i < 30; ++i) frame();
    const std::function<void()> prepare[3] = {[&] {
                                                  object.SetActive(true);
                                                  debugger->Open();
                                              },
                                              [&] {
                                                  object.SetActive(true);
                                                  debugger->Close();
                                              },
                                              [&] {
                                                  debugger->Close();
                                                  object.SetActive(false);
                                              }};
    constexpr int kBlock = 20;
    double spent[3] = {};
    std::int64_t blocks = 0;
    for (auto _ : state) {
        for (int side = 0; side < 3; ++side) {
            state.PauseTiming();
            prepare[side]();
            frame();  // the change lands
            state.ResumeTiming();
            const double t0 = oneThread ? ThreadSeconds() : WallSeconds();
            for (int i = 0; i < kBlock; ++i) frame();
            spent[side] += (oneThread ? ThreadSeconds() : WallSeconds()) - t0;
        }
        ++blocks;
    }
    object.SetActive(true);
    const double n = static_cast<double>(blocks * kBlock);
    state.counters["open_us"] = spent[0] / n * 1e6;
    state.counters["closed_us"] = spent[1] / n * 1e6;
    state.counters["absent_us"] = spent[2] / n * 1e6;
    state.counters["overlay_ms"] = (spent[0] - spent[1]) / n * 1e3;
    state.counters["closed_ratio"] = spent[1] / spent[2];
    state.SetLabel(window.renderer());
}
BENCHMARK(BM_DebuggerOverlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
