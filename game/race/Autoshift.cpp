/*
 * Shifts up for the player by clicking the race's own gear controls. Turning it on adds a system
 * to the current engine that runs Step in the input phase. Step compares engine or shown speed
 * with a threshold and queues a click on the next gear's control, so the shift travels through the
 * input stream. The console command switches it and sets the fraction.
 */
#include "game/race/Autoshift.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/race/GameManager.h"
#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/trace.h"
#include "platform/render/input_mapper.h"

namespace redline {

namespace {

bool on = false;

// The engine's autoshift system, kept by the engine: each engine gets one, once.
struct Installed {};

void Install() {
    rl::Engine* engine = rl::Engine::Current();
    // The marker service stops a second turn-on from adding another system, which would queue two
    // clicks a frame.
    if (!engine || engine->FindService<Installed>()) return;
    engine->AddService(std::make_unique<Installed>());
    // After the frame's input events: the click goes into the stream and is handled next frame.
    engine->AddSystem(rl::Phase::Input, [] { Autoshift::Step(); });
}

std::optional<std::string> SetShiftAt(const std::string& text) {
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "0.9x" stops at the x and is refused. The negated range
    // test also refuses NaN.
    if (end == text.c_str() || *end != '\0' || !(f > 0 && f <= 2))
        return "autoshift at takes a fraction above 0 and at most 2, not \"" + text + "\"";
    Autoshift::shiftAt = f;
    Autoshift::fractionSet = true;
    return std::nullopt;
}

}  // namespace

bool Autoshift::enabled() {
    return on;
}

void Autoshift::SetEnabled(bool value) {
    // Turning off leaves the system installed; Step then returns at once.
    if (value) Install();
    if (value != on) rl::Trace::Emit("autoshift", {{"on", value}});
    on = value;
}

void Autoshift::RegisterCommand() {
    rl::Console::Register("autoshift", "autoshift on|off|toggle|at FRACTION",
                          [](const std::vector<std::string>& args) -> std::optional<std::string> {
                              if (args.size() == 2 && args[0] == "at") return SetShiftAt(args[1]);
                              if (args.size() != 1) return "autoshift takes on, off or toggle";
                              if (args[0] == "on")
                                  SetEnabled(true);
                              else if (args[0] == "off")
                                  SetEnabled(false);
                              else if (args[0] == "toggle")
                                  SetEnabled(!on);
                              else
                                  return "autoshift takes on, off or toggle, not \"" + args[0] + "\"";
                              return std::nullopt;
                          });
}

void Autoshift::Step() {
    if (!on) return;
    GameManager* gm = GameManager::instance.alive();
    rl::Engine* engine = rl::Engine::Current();
    if (!gm || !engine || !gm->taptoplay || gm->destroy) return;
    const int gear = gm->currentGear;
    const int next = gear + 1;
    if (next >= static_cast<int>(gm->gearSpeed.size())) return;
    if (gm->handling == Handling::Pro && gear >= 1) {
        const ProGearbox& box = gm->proGearbox;
        // A set fraction scales the gear's best point, capped 0.005 under the red line so the
        // threshold stays below it; otherwise kShiftAt applies unscaled.
        const float at =
            fractionSet ? std::min(shiftAt * box.Window(gear).best, box.engine.redLine - 0.005f) : kShiftAt;
        if (gm->EngineFraction() < at) return;
    } else if (gm->ShownSpeed() <
               shiftAt * static_cast<float>(gm->gearSpeed[static_cast<std::size_t>(gear)])) {
        // With a fraction of 0.9 and a gear speed of 100, the shift waits until 90 is shown.
        return;
    }
    // From gear 2 this looks for ChangeGearTo3; if none is found, nothing is queued.
    if (rl::GameObject* control = rl::FindControl("ChangeGearTo" + std::to_string(next)))
        engine->input().push_back(
            {.kind = rl::InputEvent::Kind::Click, .target = rl::Ref<rl::GameObject>(control)});
}

}  // namespace redline
