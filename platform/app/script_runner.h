#pragma once
// The frame loop and the script that drives it. Each frame advances --dt headless (kept to the
// wall clock with --realtime, or while an HTTP request is in flight) or the wall-clock time since
// the previous one in the window. The loop ends with an exit code, returned from every step that
// can end it: 0 when the script is done, a `quit`, --until, the window closed or the game quit;
// 2 for a script line that cannot be carried out; 3 when the frame's commit failed; 130/143 for
// SIGINT/SIGTERM. The frame that ends the loop has run to its end, commit included.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/run_options.h"
#include "platform/app/script.h"
#include "platform/core/trace.h"

namespace rl {

class Engine;
class GameObject;
class Window;

class ScriptRunner {
public:
    // `storeError` is set by the frame's commit when it fails.
    ScriptRunner(const RunOptions& options, Engine& engine, Window* window,
                 const std::optional<std::string>& storeError);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the first scene's first frame, then the script (without a script: frames until
    // something ends the run). Returns the exit code.
    int Run(const std::vector<ScriptCommand>& script);

private:
    using Clock = std::chrono::steady_clock;
    // An exit code ends the run; nullopt goes on.
    using Stop = std::optional<int>;

    Stop StepFrame();
    Stop Settle();
    Stop Execute(const ScriptCommand& c);
    Stop Fail(const ScriptCommand& c, const std::string& msg);

    Stop Wait(const ScriptCommand& c);
    Stop Frames(const ScriptCommand& c);
    Stop Tap(const ScriptCommand& c);
    Stop TapNothing();
    Stop Drag(const ScriptCommand& c);
    Stop Type(const ScriptCommand& c);
    Stop Call(const ScriptCommand& c);
    Stop WaitFor(const ScriptCommand& c);

    template <class Accepts>
    GameObject* FindWith(const std::string& name, Accepts accepts) const;
    bool Consume(const ScriptCommand& c);

    const RunOptions& opt_;
    Engine& engine_;
    Window* window_;
    const std::optional<std::string>& storeError_;
    std::vector<TraceEvent> recent_;  // events not yet matched by a wait-for
    int listener_ = 0;
    Clock::time_point lastFrame_ = Clock::now();
};

}  // namespace rl
