#include "platform/app/platform_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/controls.h"
#include "platform/app/layout_check.h"
#include "platform/console/console.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/render/frame_meter.h"
#include "platform/render/text_cache.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/window.h"

namespace rl {
namespace {

using Args = std::vector<std::string>;
using Result = std::optional<std::string>;

Window* layoutWindow = nullptr;

std::string IsoText(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// `clock +SECONDS`: the device's local date-time jumps forward, as when its owner sets the
// phone's clock ahead; the game and real clocks go on as they were.
Result ClockCommand(const Args& args) {
    constexpr const char* kUsage = "takes +SECONDS, how far to move the device's clock forward";
    if (args.size() != 1 || args[0].size() < 2 || args[0][0] != '+') return kUsage;
    const std::string& a = args[0];
    double seconds = 0;
    auto [p, ec] = std::from_chars(a.data() + 1, a.data() + a.size(), seconds);
    if (ec != std::errc() || p != a.data() + a.size() || !std::isfinite(seconds) || seconds < 0)
        return kUsage;
    if (!DateTime::MoveDeviceClock(seconds)) return "the clock would pass the year 9999";
    Debug::Log("device clock moved forward " + a.substr(1) + " s: now " + IsoText(DateTime::Now()));
    return std::nullopt;
}

// `scene NAME`: the scene loads at the end of the frame, as when the game loads it.
Result SceneCommand(const Args& args) {
    if (args.size() != 1) return "takes one scene name";
    if (!Engine::HasScene(args[0])) {
        std::string known;
        for (const std::string& n : Engine::SceneNames()) known += (known.empty() ? "" : ", ") + n;
        return "no scene named \"" + args[0] + "\" (scenes: " + known + ")";
    }
    Engine* engine = Engine::Current();
    if (!engine) return "no game is running";
    engine->LoadScene(args[0]);
    return std::nullopt;
}

// `controls`: what a script's `tap NAME` can press now.
Result ControlsCommand(const Args& args) {
    if (!args.empty()) return "takes nothing";
    Engine* engine = Engine::Current();
    if (!engine) return "no game is running";
    Trace::Emit("controls", {{"names", PressableControlNames(*engine)}});
    return std::nullopt;
}

// `layoutcheck [WIDTHxHEIGHT]`: the layout check of the UI as drawn on a screen of that size (by
// default the window's, headless 1280x720), traced as `layoutcheck` {w, h, checked, problems}.
Result LayoutCommand(const Args& args) {
    constexpr const char* kUsage = "takes nothing (the window's size) or WIDTHxHEIGHT in pixels";
    Vec2 size = layoutWindow ? layoutWindow->size() : Vec2{1280, 720};
    if (args.size() > 1) return kUsage;
    if (args.size() == 1) {
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(args[0].c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
            h > 16384)
            return kUsage;
        size = {static_cast<float>(w), static_cast<float>(h)};
    }
    Engine* engine = Engine::Current();
    if (!engine) return "no game is running";
    // Texts are measured as the window draws them, with no window needed.
    static gfx::TextCache text;
    static bool ready = false;
    if (!ready) {
        std::string error;
        if (!text.Init(error)) return "cannot measure texts: " + error;
        ready = true;
    }
    std::vector<std::pair<std::string, Rect>> covers;
    const bool windowSize = layoutWindow && size == layoutWindow->size();
    if (auto overlay = windowSize ? layoutWindow->OverlayRect() : std::nullopt) {
        covers.emplace_back("the frame-time overlay", *overlay);
    } else if (FrameOverlay::shown()) {
        static const std::vector<std::string> kLines = {"60 fps \u00b7 p99 16.7 ms over 5 s",
                                                        "quality medium \u00b7 scale 100%",
                                                        "cpu 10.0 ms \u00b7 gpu not reported"};
        covers.emplace_back("the frame-time overlay", gfx::UiRenderer::PanelRect(size, text, kLines));
    }
    const LayoutReport report = CheckLayout(*engine, size, text, covers);
    Trace::Emit("layoutcheck", {{"w", static_cast<int>(size.x)},
                                {"h", static_cast<int>(size.y)},
                                {"checked", report.checked},
                                {"problems", report.problems}});
    return std::nullopt;
}

// `fullscreen on|off|toggle`: the window's F11, for scripts.
Result FullscreenCommand(const Args& args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off" && args[0] != "toggle"))
        return "takes on, off or toggle";
    if (!layoutWindow) return "needs the window (the run is headless)";
    layoutWindow->SetFullscreen(args[0] == "toggle" ? !layoutWindow->fullscreen() : args[0] == "on");
    return std::nullopt;
}

}  // namespace

void SetLayoutWindow(Window* window) {
    layoutWindow = window;
}

void RegisterPlatformCommands() {
    Console::Register("layoutcheck", "layoutcheck [WIDTHxHEIGHT]", LayoutCommand);
    Console::Register("fullscreen", "fullscreen on|off|toggle", FullscreenCommand);
    Console::Register("controls", "controls", ControlsCommand);
    Console::Register("clock", "clock +SECONDS", ClockCommand);
    Console::Register("scene", "scene NAME", SceneCommand);
}

}  // namespace rl
