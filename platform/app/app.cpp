#include "platform/app/app.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/app/console.h"
#include "platform/app/controls.h"
#include "platform/app/options.h"
#include "platform/app/platform_commands.h"
#include "platform/app/script.h"
#include "platform/core/application.h"
#include "platform/core/content_dir.h"
#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/net/url_opener.h"
#include "platform/render/window.h"
#include "platform/store/store.h"
#include "redline_version.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    bool headless = false;
    bool realtime = false;
    double dt = 1.0 / 60.0;
    std::string dataDir;
    std::string scene;
    std::string seed;
    std::optional<double> until;
    std::string clock;
    std::string script;
    std::string trace;
    bool dumpStore = false;
    std::string screenshot;
    std::string httpTimeouts;
};

struct ExitRun {
    int code;
};

// SIGINT and SIGTERM end the run after the frame in progress, whose writes are committed.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int sig) {
    g_signal = sig;
}

void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking read of the script ends at the signal
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// 128 + the signal, as a shell reports a process the signal ended.
std::optional<int> StopSignalCode() {
    if (g_signal == 0) return std::nullopt;
    return 128 + static_cast<int>(g_signal);
}

fs::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "redline";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/redline";
    return fs::path(".redline");
}

// "CONNECT,TOTAL,STALL" in seconds: shorter HTTP limits for tests of servers that never answer.
std::optional<HttpLimits> ParseHttpTimeouts(const std::string& s) {
    double connect = 0, total = 0, stall = 0;
    char tail;
    if (std::sscanf(s.c_str(), "%lf,%lf,%lf%c", &connect, &total, &stall, &tail) != 3) return std::nullopt;
    if (!(connect > 0 && total > 0 && stall >= 1)) return std::nullopt;
    HttpLimits l = Http::Limits();
    l.connectMs = static_cast<long>(connect * 1000);
    l.totalMs = static_cast<long>(total * 1000);
    l.lowSpeedSeconds = static_cast<long>(stall);
    return l;
}

// The options that modules added; their values are handed over after the parse.
std::vector<std::vector<std::string>> AddModuleOptions(CLI::App& cli) {
    const auto& entries = AppOptions::Entries();
    std::vector<std::vector<std::string>> values(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cli.add_option(entries[i].name, values[i], entries[i].help)
            ->type_name(entries[i].valueName)
            ->expected(1)
            ->multi_option_policy(entries[i].repeatable ? CLI::MultiOptionPolicy::TakeAll
                                                        : CLI::MultiOptionPolicy::Throw);
    }
    return values;
}

bool ApplyModuleOptions(const std::vector<std::vector<std::string>>& values) {
    const auto& entries = AppOptions::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (auto err = entries[i].handler(values[i])) {
            // A handler also sets up what its option overrides; without the option on the command
            // line, its error is about that set-up, not about the option.
            std::cerr << "redline: " << (values[i].empty() ? "" : entries[i].name + ": ") << *err << "\n";
            return false;
        }
    return true;
}

constexpr double kMinDt = 1e-4, kMaxDt = 1.0;

bool ParseSeed(const std::string& s, std::uint64_t& seed) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
    return ec == std::errc() && p == s.data() + s.size();
}

// The whole script: a file, or stdin for "-". An error says why it cannot be read.
std::optional<std::string> ReadScript(const std::string& path, std::string& text) {
    const bool stdinScript = path == "-";
    const int fd = stdinScript ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::optional<std::string> error;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR && !StopSignalCode()) continue;
        if (n < 0) error = std::strerror(errno);
        break;
    }
    if (!stdinScript) close(fd);
    return error;
}

std::optional<DateTime> ParseClock(const std::string& s) {
    int y, mo, d, h, mi, se;
    char tail;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return std::nullopt;
    return DateTime::Make(y, mo, d, h, mi, se);
}

class TraceWriter {
public:
    explicit TraceWriter(const std::string& target) {
        if (target.empty()) return;
        if (target == "-") {
            out_ = stdout;
        } else {
            out_ = std::fopen(target.c_str(), "w");
            owned_ = out_ != nullptr;
        }
    }
    ~TraceWriter() {
        if (id_) Trace::Unsubscribe(id_);
        if (owned_)
            std::fclose(out_);
        else if (out_)
            std::fflush(out_);
    }
    bool ok(const std::string& target) const { return target.empty() || out_; }
    // Once a frame: a killed run leaves a trace of every frame it finished.
    void Flush() {
        if (out_) std::fflush(out_);
    }
    void Start() {
        if (!out_) return;
        id_ = Trace::Subscribe([this](const TraceEvent& e) {
            std::string line = e.ToJson();
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out_);
        });
    }

private:
    FILE* out_ = nullptr;
    bool owned_ = false;
    int id_ = 0;
};

class Runner {
public:
    Runner(const Options& o, Engine& engine, Window* window) : opt_(o), engine_(engine), window_(window) {}

    void Run(const std::vector<ScriptCommand>& script) {
        RecordEvents(std::any_of(script.begin(), script.end(),
                                 [](auto& c) { return c.kind == ScriptCommand::Kind::WaitFor; }));
        StepFrame();  // the first scene's first frame comes before the script
        for (const ScriptCommand& c : script) Execute(c);
        if (script.empty() && opt_.script.empty())
            for (;;) StepFrame();  // no script: until --until, a quit or a kill
    }

private:
    void RecordEvents(bool on) {
        if (!on) return;
        listener_ = Trace::Subscribe([this](const TraceEvent& e) { recent_.push_back(e); });
    }

public:
    ~Runner() {
        if (listener_) Trace::Unsubscribe(listener_);
    }

private:
    // In the window a frame advances by the wall-clock time since the previous one (at most
    // kMaxWindowDelta, so a stall does not leap the game ahead); headless by --dt.
    static constexpr double kMaxWindowDelta = 0.1;

    void StepFrame() {
        double dt = opt_.dt;
        if (window_) {
            if (!window_->PollEvents(engine_)) throw ExitRun{0};
            auto now = Clock::now();
            dt = std::clamp(std::chrono::duration<double>(now - lastFrame_).count(), 0.0, kMaxWindowDelta);
            lastFrame_ = now;
        } else if (opt_.realtime || Http::Pending() > 0) {
            // While a request is in flight the network's time is the wall clock's: paced frames
            // let its reply land at the game time it would in the window.
            auto due = lastFrame_ +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(opt_.dt));
            std::this_thread::sleep_until(due);
            lastFrame_ = std::max(due, Clock::now() - std::chrono::milliseconds(250));
        } else {
            lastFrame_ = Clock::now();
        }
        engine_.Frame(dt);
        if (auto code = StopSignalCode()) throw ExitRun{*code};
        if (Application::QuitRequested()) throw ExitRun{0};
        if (opt_.until && Time::time() >= *opt_.until - 1e-9) throw ExitRun{0};
    }

    // What the previous command left for the next frame (queued input, a scene to load) takes
    // effect before a command that acts at once, so every command sees the one before it done. A
    // scene that loads counts as done after its first frame, as the first scene before a script.
    void Settle() {
        if (engine_.input().empty() && !engine_.scenePending()) return;
        const std::uint64_t loads = engine_.scenesLoaded();
        StepFrame();
        if (engine_.scenesLoaded() != loads) StepFrame();
    }

    [[noreturn]] void Fail(const ScriptCommand& c, const std::string& msg) {
        std::cerr << "redline: script line " << c.line << ": " << msg << "\n";
        throw ExitRun{2};
    }

    GameObject* FindWith(const std::string& name, auto accepts) {
        for (auto& o : engine_.objects()) {
            if (o->IsDestroyed() || o->name != name || !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (c->isActiveAndEnabled() && accepts(c.get())) return o.get();
        }
        return nullptr;
    }

    GameObject* Control(const ScriptCommand& c) {
        std::string why;
        GameObject* g = PressableControl(engine_, c.name, why);
        if (!g) Fail(c, why);
        return g;
    }

    void Push(InputEvent e) { engine_.input().push_back(std::move(e)); }

    void Execute(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        // Commands that run frames of their own let the first of them take what is queued.
        if (c.kind != K::Wait && c.kind != K::Frames && c.kind != K::WaitFor) Settle();
        switch (c.kind) {
            case K::Wait: {
                const double until = Time::realtimeSinceStartup() + c.number;
                while (Time::realtimeSinceStartup() < until - 1e-9) StepFrame();
                break;
            }
            case K::Frames:
                for (long long i = 0; i < c.count; ++i) StepFrame();
                break;
            case K::Tap:
                Push({.kind = InputEvent::Kind::Click, .target = Ref<GameObject>(Control(c))});
                break;
            case K::TapNothing:
                Push({.kind = InputEvent::Kind::Press});
                Push({.kind = InputEvent::Kind::Release});
                break;
            case K::Drag: {
                GameObject* g = FindWith(c.name, [](Component*) { return true; });
                if (!g) g = engine_.Find(c.name, false);
                if (!g) Fail(c, "no active object named '" + c.name + "'");
                constexpr int kSteps = 10;
                Ref<GameObject> target(g);
                for (int i = 0; i < kSteps; ++i) {
                    if (i == 0) Push({.kind = InputEvent::Kind::Press, .target = target});
                    Push({.kind = InputEvent::Kind::Move,
                          .delta = {static_cast<float>(c.number / kSteps), 0}});
                    if (i == kSteps - 1) Push({.kind = InputEvent::Kind::Release});
                    StepFrame();
                }
                break;
            }
            case K::Type: {
                GameObject* g =
                    FindWith(c.name, [](Component* comp) { return dynamic_cast<TextTarget*>(comp); });
                if (!g) Fail(c, "no active input field named '" + c.name + "'");
                Push({.kind = InputEvent::Kind::Type, .target = Ref<GameObject>(g), .text = c.text});
                break;
            }
            case K::Focus:
                Push({.kind = InputEvent::Kind::Focus, .on = c.on});
                break;
            case K::Key:
                // Pressed and released within the frame: what components poll as a key press.
                Push({.kind = InputEvent::Kind::KeyDown, .key = KeyFromName(c.name)});
                Push({.kind = InputEvent::Kind::KeyUp, .key = KeyFromName(c.name)});
                break;
            case K::StoreInt:
                PlayerPrefs::SetInt(c.name, static_cast<std::int32_t>(c.count));
                break;
            case K::StoreStr:
                PlayerPrefs::SetString(c.name, c.text);
                break;
            case K::Call:
                if (auto err = Console::Run(c.words)) Fail(c, *err);
                break;
            case K::WaitFor:
                WaitFor(c);
                break;
            case K::Quit:
                throw ExitRun{0};
        }
    }

    bool Matches(const TraceEvent& e, const ScriptCommand& c) const {
        if (e.ev != c.name) return false;
        for (auto& [k, v] : c.fields) {
            const TraceValue* got = e.Find(k);
            if (!got || TraceValueText(*got) != v) return false;
        }
        return true;
    }

    bool Consume(const ScriptCommand& c) {
        for (std::size_t i = scanned_; i < recent_.size(); ++i)
            if (Matches(recent_[i], c)) {
                recent_.erase(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                scanned_ = 0;
                return true;
            }
        scanned_ = 0;  // a later wait-for with other fields looks at the same events again
        return false;
    }

    void WaitFor(const ScriptCommand& c) {
        // A limit past what the clock can count (about 292 years) waits for good.
        constexpr double kForever = 1e9;
        std::optional<Clock::time_point> deadline;
        if (c.number < kForever)
            deadline = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.number));
        while (!Consume(c)) {
            if (deadline && Clock::now() >= *deadline) {
                std::ostringstream msg;
                msg << "wait-for " << c.name << " timed out after " << c.number << " s";
                Fail(c, msg.str());
            }
            StepFrame();
        }
    }

    const Options& opt_;
    Engine& engine_;
    Window* window_;
    std::vector<TraceEvent> recent_;
    std::size_t scanned_ = 0;
    int listener_ = 0;
    Clock::time_point lastFrame_ = Clock::now();
};

}  // namespace

int RunApp(int argc, char** argv, const GameDefinition& game) {
    RegisterPlatformCommands();
    CatchStopSignals();
    // The run's own services (clocks, trace, store, HTTP, sound...), over what was registered.
    Context context;
    Options o;
    CLI::App cli{"Redline: a drag-racing game.", "redline"};
    cli.set_version_flag("--version", REDLINE_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (sound to SDL's dummy driver)");
    cli.add_flag("--realtime", o.realtime, "Pace headless frames to the wall clock");
    cli.add_option("--dt", o.dt, "Seconds each headless frame advances (default 1/60)")
        ->check(CLI::Range(kMinDt, kMaxDt));
    cli.add_option("--data-dir", o.dataDir, "Folder of the profile store (created if missing)");
    CLI::Option* sceneOption = cli.add_option("--scene", o.scene, "The first scene loaded after the boot");
    cli.add_option("--seed", o.seed, "Seed of the random source (0 to 18446744073709551615)");
    cli.add_option("--until", o.until, "End the run at this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--clock", o.clock, "The device's local date and time at start, \"YYYY-MM-DD HH:MM:SS\"");
    CLI::Option* scriptOption = cli.add_option("--script", o.script, "Script to run (- for stdin)");
    cli.add_option("--trace", o.trace, "Write the trace as JSON Lines to FILE (- for stdout)");
    cli.add_flag("--dump-store", o.dumpStore, "At exit, print the whole store as one JSON object on stdout");
    cli.add_option("--screenshot", o.screenshot,
                   "In the window: write the last frame to FILE (PNG) when the run ends")
        ->type_name("FILE");
    cli.add_option("--http-timeouts", o.httpTimeouts,
                   "Shorter HTTP limits for tests: \"CONNECT,TOTAL,STALL\" seconds (default 10,30,15)");
    auto moduleValues = AddModuleOptions(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    // The range check lets NaN through: no comparison with it is true.
    if (!(o.dt >= kMinDt && o.dt <= kMaxDt)) {
        std::cerr << "redline: --dt takes seconds from " << kMinDt << " to " << kMaxDt << ", not " << o.dt
                  << "\n";
        return 2;
    }
    std::uint64_t seed = 0;
    if (!o.seed.empty() && !ParseSeed(o.seed, seed)) {
        std::cerr << "redline: --seed takes a whole number from 0 to 18446744073709551615, not \"" << o.seed
                  << "\"\n";
        return 2;
    }
    if (sceneOption->count() > 0 && o.scene.empty()) {
        std::cerr << "redline: --scene takes a scene name, not an empty one\n";
        return 2;
    }
    if (scriptOption->count() > 0 && o.script.empty()) {
        std::cerr << "redline: --script takes a file (- for stdin), not an empty name\n";
        return 2;
    }
    if (!o.httpTimeouts.empty()) {
        auto limits = ParseHttpTimeouts(o.httpTimeouts);
        if (!limits) {
            std::cerr << "redline: --http-timeouts takes \"CONNECT,TOTAL,STALL\" seconds (STALL at least 1), "
                      << "not \"" << o.httpTimeouts << "\"\n";
            return 2;
        }
        Http::SetLimits(*limits);
    }
    if (auto err = ContentDirError()) {
        std::cerr << "redline: " << *err << "\n";
        return 2;
    }
    if (!ApplyModuleOptions(moduleValues)) return 2;

    std::optional<DateTime> start;
    if (!o.clock.empty() && !(start = ParseClock(o.clock))) {
        std::cerr << "redline: --clock takes \"YYYY-MM-DD HH:MM:SS\", not \"" << o.clock << "\"\n";
        return 2;
    }
    std::string scriptText;
    if (!o.script.empty()) {
        if (auto err = ReadScript(o.script, scriptText)) {
            if (auto code = StopSignalCode()) return *code;
            std::cerr << "redline: cannot read the script " << (o.script == "-" ? "from stdin" : o.script)
                      << ": " << *err << "\n";
            return 2;
        }
    }
    ParsedScript script = ParseScript(scriptText);
    if (script.error) {
        std::cerr << "redline: script " << *script.error << "\n";
        return 2;
    }
    if (o.headless && !o.screenshot.empty()) {
        std::cerr << "redline: --screenshot needs the window; run without --headless\n";
        return 2;
    }
    // Headless runs open no window and no OpenGL context; sound goes to SDL's dummy driver.
    std::unique_ptr<Window> window;
    if (!o.headless) {
        std::string error;
        window = Window::Open({.allowOffscreen = !o.screenshot.empty(),
                               .command =
                                   [](const std::vector<std::string>& words) {
                                       if (!Console::Has(words.at(0))) return false;
                                       (void)Console::Run(words);
                                       return true;
                                   }},
                              error);
        if (!window) {
            std::cerr << "redline: " << error << "\n";
            return 2;
        }
    }

    TraceWriter traceWriter(o.trace);
    if (!traceWriter.ok(o.trace)) {
        std::cerr << "redline: cannot write the trace to " << o.trace << "\n";
        return 2;
    }

    std::unique_ptr<Store> store;
    try {
        fs::path dir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) throw StoreError("cannot create the data folder " + dir.string() + ": " + ec.message());
        traceWriter.Start();  // from here on, every event is traced
        store = Store::Open(dir / "profile.db");
    } catch (const StoreError& e) {
        std::cerr << "redline: the profile store cannot be written: " << e.what() << "\n";
        return 3;
    }
    Store::SetCurrent(store.get());
    UrlOpener::SetHeadless(o.headless);
    DateTime::SetDeviceClock(start);
    Random::InitState(seed);

    int code = 0;
    try {
        Engine engine;
        // Replies that arrived since the last frame are seen by the routines waiting for them.
        engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });
        engine.AddSystem(Phase::EndOfFrame, [] { UrlOpener::Reap(); });
        if (window) engine.AddSystem(Phase::Render, [&] { window->Render(engine); });
        engine.AddSystem(Phase::Commit, [&] {
            store->Commit();
            traceWriter.Flush();
        });
        std::string first = o.scene.empty() ? game.firstScene : o.scene;
        if (!Engine::HasScene(first)) {
            std::cerr << "redline: --scene: no scene named \"" << first << "\"\n";
            throw ExitRun{2};
        }
        for (auto& c : script.commands)
            if (c.kind == ScriptCommand::Kind::Call && !Console::Has(c.words[0])) {
                std::cerr << "redline: script line " << c.line << ": unknown console command '" << c.words[0]
                          << "'\n";
                throw ExitRun{2};
            }
        if (game.boot) game.boot();
        engine.LoadSceneNow(first);
        CatchStopSignals();  // again: SDL takes the two signals for itself as it starts its subsystems
        Runner runner(o, engine, window.get());
        try {
            runner.Run(script.commands);
        } catch (const ExitRun& e) {
            code = e.code;
        }
        if (window && !o.screenshot.empty())
            if (auto err = window->SaveScreenshot(engine, o.screenshot)) {
                std::cerr << "redline: --screenshot: " << *err << "\n";
                if (code == 0) code = 2;
            }
        engine.Shutdown();  // what the game does as it goes is traced before the run's end
        Trace::Emit("quit", {});
        Http::Shutdown();
        store->Commit();
    } catch (const ExitRun& e) {
        code = e.code;
    } catch (const StoreError& e) {
        std::cerr << "redline: the profile store cannot be written: " << e.what() << "\n";
        Store::SetCurrent(nullptr);
        return 3;
    }
    try {
        store->Commit();
    } catch (const StoreError& e) {
        std::cerr << "redline: the profile store cannot be written: " << e.what() << "\n";
        return 3;
    }
    if (o.dumpStore) std::cout << store->ToJson() << std::endl;
    Store::SetCurrent(nullptr);
    return code;
}

}  // namespace rl
