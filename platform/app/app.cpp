#include "platform/app/app.h"

#include <csignal>
#include <cstdint>
#include <iostream>

#include "platform/app/platform_commands.h"
#include "platform/app/run_options.h"
#include "platform/app/script_runner.h"
#include "platform/app/services.h"
#include "platform/app/stop_signals.h"
#include "platform/console/console.h"
#include "platform/console/options.h"
#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"

namespace rl {
namespace {

// 3. Boots the game, loads the first scene and runs the frame loop with the script; returns the
// exit code. A first scene or a console command that does not exist stops the run before the boot.
int Run(const RunOptions& o, const GameDefinition& game, RunServices& s) {
    const std::string first = o.scene.empty() ? game.firstScene : o.scene;
    if (!Engine::HasScene(first)) {
        std::cerr << "redline: --scene: no scene named \"" << first << "\"\n";
        return 2;
    }
    for (auto& c : o.commands)
        if (c.kind == ScriptCommand::Kind::Call && !Console::Has(c.words[0])) {
            std::cerr << "redline: script line " << c.line << ": unknown console command '" << c.words[0]
                      << "'\n";
            return 2;
        }
    if (game.boot) game.boot();
    s.engine->LoadSceneNow(first);
    s.started = true;
    CatchStopSignals();  // again: SDL takes the two signals for itself as it starts its subsystems
    ScriptRunner runner(o, *s.engine, s.window.get(), s.storeError);
    return runner.Run(o.commands);
}

// 4. The end of a run: the screenshot, the game torn down (what it does as it goes is traced
// before `quit`), the one final commit and the store dump. Returns the run's exit code.
int Finish(const RunOptions& o, RunServices& s, int code) {
    if (s.storeError) {
        // Said once; nothing more is written.
        s.engine->Shutdown();
        std::cerr << "redline: the profile store cannot be written: " << *s.storeError << "\n";
        Store::SetCurrent(nullptr);
        return 3;
    }
    if (s.started) {
        if (s.window) s.window->EndRun();
        if (s.window && !o.screenshot.empty())
            if (auto err = s.window->SaveScreenshot(*s.engine, o.screenshot)) {
                std::cerr << "redline: --screenshot: " << *err << "\n";
                if (code == 0) code = 2;
            }
        s.engine->Shutdown();
        // Wall-clock figures, so only when asked: a trace is otherwise the same from run to run.
        if (o.netwait) {
            const HttpWaits w = Http::Waits();
            Trace::Emit("netwait", {{"frames", static_cast<std::int64_t>(w.frames)},
                                    {"maxms", w.maxMs},
                                    {"totalms", w.totalMs},
                                    {"preempted", static_cast<std::int64_t>(w.preempted)}});
        }
        Trace::Emit("quit", {});
        Http::Shutdown();
    }
    try {
        s.store->Commit();
    } catch (const StoreError& e) {
        std::cerr << "redline: the profile store cannot be written: " << e.what() << "\n";
        return 3;
    }
    if (o.dumpStore) std::cout << s.store->ToJson() << std::endl;
    Store::SetCurrent(nullptr);
    return code;
}

}  // namespace

int RunApp(int argc, char** argv, const GameDefinition& game) {
    RegisterPlatformCommands();
    CatchStopSignals();
    // A file-size limit then fails the write that passes it, with a reason (the store ends the run
    // with code 3 and says why), instead of killing the game without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // The run's own services (clocks, trace, store, HTTP, sound...), over what was registered.
    Context context;
    RunOptions options;
    if (auto code = ParseRunOptions(argc, argv, options)) return *code;  // 1. the command line
    if (options.mode >= 0) {
        // A mode in place of the game (the options' handlers have run).
        const AppOptions::Mode& mode = AppOptions::Modes()[static_cast<std::size_t>(options.mode)];
        return mode.run(options.modeValue, {.dataDir = DataDir(options)});
    }
    RunServices services;
    if (auto code = OpenServices(options, services)) return *code;   // 2. window, trace, store, engine
    return Finish(options, services, Run(options, game, services));  // 3. run, 4. finish
}

}  // namespace rl
