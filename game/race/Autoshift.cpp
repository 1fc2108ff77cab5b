#include "game/race/Autoshift.h"

#include <string>

#include "game/race/GameManager.h"
#include "platform/app/console.h"
#include "platform/core/engine.h"
#include "platform/core/trace.h"
#include "platform/render/input_mapper.h"

namespace redline {

namespace {

bool on = false;
rl::Engine* installedIn = nullptr;

void Install() {
    rl::Engine* engine = rl::Engine::Current();
    if (!engine || engine == installedIn) return;
    installedIn = engine;
    // After the frame's input events: the click goes into the stream and is handled next frame.
    engine->AddSystem(rl::Phase::Input, [] { Autoshift::Step(); });
}

}  // namespace

bool Autoshift::enabled() {
    return on;
}

void Autoshift::SetEnabled(bool value) {
    if (value) Install();
    if (value != on) rl::Trace::Emit("autoshift", {{"on", value}});
    on = value;
}

void Autoshift::RegisterCommand() {
    rl::Console::Register("autoshift", "autoshift on|off|toggle",
                          [](const std::vector<std::string>& args) -> std::optional<std::string> {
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
    if (gm->ShownSpeed() < kShiftAt * static_cast<float>(gm->gearSpeed[static_cast<std::size_t>(gear)]))
        return;
    if (rl::GameObject* control = rl::FindControl("ChangeGearTo" + std::to_string(next)))
        engine->input().push_back(
            {.kind = rl::InputEvent::Kind::Click, .target = rl::Ref<rl::GameObject>(control)});
}

}  // namespace redline
