#include "platform/app/script_runner.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/app/controls.h"
#include "platform/app/stop_signals.h"
#include "platform/console/console.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/net/http.h"
#include "platform/net/url_opener.h"
#include "platform/render/window.h"
#include "platform/store/store.h"
#include "platform/ui/picture_decoder.h"

namespace rl {
namespace {

using K = ScriptCommand::Kind;

// In the window a frame advances by the wall-clock time since the previous one, at most this much,
// so a stall does not leap the game ahead.
constexpr double kMaxWindowDelta = 0.1;
// A wait-for limit past what the clock can count (about 292 years) waits for good.
constexpr double kForever = 1e9;

bool Matches(const TraceEvent& e, const ScriptCommand& c) {
    if (e.ev != c.name) return false;
    for (auto& [k, v] : c.fields) {
        const TraceValue* got = e.Find(k);
        if (!got || TraceValueText(*got) != v) return false;
    }
    return true;
}

}  // namespace

ScriptRunner::ScriptRunner(const RunOptions& options, Engine& engine, Window* window,
                           const std::optional<std::string>& storeError)
    : opt_(options), engine_(engine), window_(window), storeError_(storeError) {}

ScriptRunner::~ScriptRunner() {
    if (listener_) Trace::Unsubscribe(listener_);
}

int ScriptRunner::Run(const std::vector<ScriptCommand>& script) {
    if (std::any_of(script.begin(), script.end(), [](auto& c) { return c.kind == K::WaitFor; }))
        listener_ = Trace::Subscribe([this](const TraceEvent& e) { recent_.push_back(e); });
    if (Stop s = StepFrame()) return *s;  // the first scene's first frame comes before the script
    for (const ScriptCommand& c : script)
        if (Stop s = Execute(c)) return *s;
    if (script.empty() && opt_.script.empty())
        for (;;)  // no script: until --until, a quit or a signal
            if (Stop s = StepFrame()) return *s;
    return 0;
}

ScriptRunner::Stop ScriptRunner::StepFrame() {
    double dt = opt_.dt;
    if (window_) {
        if (!window_->PollEvents(engine_)) return 0;
        auto now = Clock::now();
        dt = std::clamp(std::chrono::duration<double>(now - lastFrame_).count(), 0.0, kMaxWindowDelta);
        lastFrame_ = now;
    } else if (opt_.realtime || Http::Pending() > 0 || PictureDecodesInFlight() > 0 ||
               UrlOpener::Pending() > 0) {
        // While a request, a picture's decoding or a link's opener is under way the wall clock's
        // time is what it takes: paced frames let its result land at the game time it would in the
        // window.
        auto due =
            lastFrame_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(opt_.dt));
        std::this_thread::sleep_until(due);
        lastFrame_ = std::max(due, Clock::now() - std::chrono::milliseconds(250));
    } else {
        lastFrame_ = Clock::now();
    }
    engine_.Frame(dt);
    if (storeError_) return 3;
    if (auto code = StopSignalCode()) return code;
    if (Application::QuitRequested()) return 0;
    if (opt_.until && Time::time() >= *opt_.until - 1e-9) return 0;
    return std::nullopt;
}

// What the previous command left for the next frame (queued input, a scene to load) takes
// effect before a command that acts at once, so every command sees the one before it done. A
// scene that loads counts as done after its first frame, as the first scene before a script.
ScriptRunner::Stop ScriptRunner::Settle() {
    if (engine_.input().empty() && !engine_.scenePending()) return std::nullopt;
    const std::uint64_t loads = engine_.scenesLoaded();
    if (Stop s = StepFrame()) return s;
    if (engine_.scenesLoaded() != loads) return StepFrame();
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Fail(const ScriptCommand& c, const std::string& msg) {
    std::cerr << "redline: script line " << c.line << ": " << msg << "\n";
    return 2;
}

ScriptRunner::Stop ScriptRunner::Execute(const ScriptCommand& c) {
    auto push = [this](InputEvent e) {
        engine_.input().push_back(std::move(e));
        return Stop{};
    };
    // Commands that run frames of their own let the first of them take what is queued.
    if (c.kind != K::Wait && c.kind != K::Frames && c.kind != K::WaitFor)
        if (Stop s = Settle()) return s;
    switch (c.kind) {
        case K::Wait:
            return Wait(c);
        case K::Frames:
            return Frames(c);
        case K::Tap:
            return Tap(c);
        case K::TapNothing:
            return TapNothing();
        case K::Drag:
            return Drag(c);
        case K::Type:
            return Type(c);
        case K::Focus:
            return push({.kind = InputEvent::Kind::Focus, .on = c.on});
        case K::Key:
            // Pressed and released within the frame: what components poll as a key press.
            push({.kind = InputEvent::Kind::KeyDown, .key = KeyFromName(c.name)});
            return push({.kind = InputEvent::Kind::KeyUp, .key = KeyFromName(c.name)});
        case K::StoreInt:
            PlayerPrefs::SetInt(c.name, static_cast<std::int32_t>(c.count));
            return std::nullopt;
        case K::StoreStr:
            PlayerPrefs::SetString(c.name, c.text);
            return std::nullopt;
        case K::Call:
            return Call(c);
        case K::WaitFor:
            return WaitFor(c);
        case K::Quit:
            return 0;
    }
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Wait(const ScriptCommand& c) {
    const double until = Time::realtimeSinceStartup() + c.number;
    while (Time::realtimeSinceStartup() < until - 1e-9)
        if (Stop s = StepFrame()) return s;
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Frames(const ScriptCommand& c) {
    for (long long i = 0; i < c.count; ++i)
        if (Stop s = StepFrame()) return s;
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Tap(const ScriptCommand& c) {
    std::string why;
    GameObject* g = PressableControl(engine_, c.name, why);
    if (!g) return Fail(c, why);
    engine_.input().push_back({.kind = InputEvent::Kind::Click, .target = Ref<GameObject>(g)});
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::TapNothing() {
    engine_.input().push_back({.kind = InputEvent::Kind::Press});
    engine_.input().push_back({.kind = InputEvent::Kind::Release});
    return std::nullopt;
}

template <class Accepts>
GameObject* ScriptRunner::FindWith(const std::string& name, Accepts accepts) const {
    for (auto& o : engine_.objects()) {
        if (o->IsDestroyed() || o->name != name || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && accepts(c.get())) return o.get();
    }
    return nullptr;
}

ScriptRunner::Stop ScriptRunner::Drag(const ScriptCommand& c) {
    GameObject* g = FindWith(c.name, [](Component*) { return true; });
    if (!g) g = engine_.Find(c.name, false);
    if (!g) return Fail(c, "no active object named '" + c.name + "'");
    constexpr int kSteps = 10;
    Ref<GameObject> target(g);
    for (int i = 0; i < kSteps; ++i) {
        if (i == 0) engine_.input().push_back({.kind = InputEvent::Kind::Press, .target = target});
        engine_.input().push_back(
            {.kind = InputEvent::Kind::Move, .delta = {static_cast<float>(c.number / kSteps), 0}});
        if (i == kSteps - 1) engine_.input().push_back({.kind = InputEvent::Kind::Release});
        if (Stop s = StepFrame()) return s;
    }
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Type(const ScriptCommand& c) {
    GameObject* g = FindWith(c.name, [](Component* comp) { return dynamic_cast<TextTarget*>(comp); });
    if (!g) return Fail(c, "no active input field named '" + c.name + "'");
    engine_.input().push_back({.kind = InputEvent::Kind::Type, .target = Ref<GameObject>(g), .text = c.text});
    return std::nullopt;
}

ScriptRunner::Stop ScriptRunner::Call(const ScriptCommand& c) {
    if (auto err = Console::Run(c.words)) return Fail(c, *err);
    return std::nullopt;
}

// The first event since the last match that matches c; it and those before it are used up. A
// later wait-for with other fields looks at the same unmatched events again.
bool ScriptRunner::Consume(const ScriptCommand& c) {
    for (std::size_t i = 0; i < recent_.size(); ++i)
        if (Matches(recent_[i], c)) {
            recent_.erase(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
    return false;
}

ScriptRunner::Stop ScriptRunner::WaitFor(const ScriptCommand& c) {
    std::optional<Clock::time_point> deadline;
    if (c.number < kForever)
        deadline = Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.number));
    while (!Consume(c)) {
        if (deadline && Clock::now() >= *deadline) {
            std::ostringstream msg;
            msg << "wait-for " << c.name << " timed out after " << c.number << " s";
            return Fail(c, msg.str());
        }
        if (Stop s = StepFrame()) return s;
    }
    return std::nullopt;
}

}  // namespace rl
