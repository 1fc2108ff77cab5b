#include "platform/app/platform_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/controls.h"
#include "platform/console/console.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {
namespace {

using Args = std::vector<std::string>;
using Result = std::optional<std::string>;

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

}  // namespace

void RegisterPlatformCommands() {
    Console::Register("controls", "controls", ControlsCommand);
    Console::Register("clock", "clock +SECONDS", ClockCommand);
    Console::Register("scene", "scene NAME", SceneCommand);
}

}  // namespace rl
