/*
 * Answers whether a player could press a UI control right now and, if not, gives the reason as
 * text. WhyNotPressable is the single test, and both the lookup by name and the list of names rest
 * on it. Nothing is cached: each call goes through the engine's current objects, so an answer goes
 * stale once the scene changes. The returned pointers are borrowed from the engine's list.
 */
#include "platform/app/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace rl {
namespace {

// A disabled component still counts here, so WhyNotPressable can report "disabled" for it instead
// of "not a control".
bool HasControl(const GameObject& obj) {
    for (auto& c : obj.components())
        if (dynamic_cast<PointerTarget*>(c.get()) && !c->IsDestroyed()) return true;
    return false;
}

// A group this faint shows nothing a player could aim at.
constexpr float kInvisibleAlpha = 1e-3f;
// Compared with the absolute x and y scale, so a mirrored control at -1 passes; z is not looked
// at.
constexpr float kZeroScale = 1e-6f;

}  // namespace

// The checks run in a fixed order and the first failure is the one reported.
std::optional<std::string> WhyNotPressable(const GameObject& obj) {
    if (obj.IsDestroyed()) return "it is destroyed";
    if (!HasControl(obj)) return "it is not a control";
    if (!obj.activeInHierarchy()) return "it is inactive";
    // Starts at the object itself and climbs to the root, so the nearest zero scale or disabled
    // canvas is the one named.
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        const Vec3 s = t->localScale;
        if (std::fabs(s.x) < kZeroScale || std::fabs(s.y) < kZeroScale) {
            const GameObject& by = t->gameObject();
            return &by == &obj ? std::string("it is scaled to zero")
                               : "it is scaled to zero by '" + by.name + "'";
        }
        if (const auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && !canvas->enabled())
            return "its canvas '" + t->gameObject().name + "' is disabled";
    }
    const UiGroupState group = UiGroupState::At(obj);
    if (!group.interactable) return std::string("it is in a non-interactable group");
    if (!group.blocksRaycasts) return std::string("it is in a group that lets presses through");
    if (group.alpha < kInvisibleAlpha) return std::string("it is in a transparent group");
    // An object may carry several controls and one usable one is enough. An inactive control is
    // skipped before its Interactable() is asked, so it cannot make the object pressable.
    bool enabled = false, interactable = false;
    for (auto& c : obj.components()) {
        auto* p = dynamic_cast<PointerTarget*>(c.get());
        if (!p || !c->isActiveAndEnabled()) continue;
        enabled = true;
        interactable |= p->Interactable();
    }
    if (!enabled) return std::string("its control is disabled");
    if (!interactable) return std::string("it is not interactable");
    return std::nullopt;
}

std::vector<GameObject*> ControlsNamed(const Engine& engine, std::string_view name) {
    std::vector<GameObject*> out;
    for (auto& o : engine.objects())
        if (!o->IsDestroyed() && o->name == name && HasControl(*o)) out.push_back(o.get());
    return out;
}

GameObject* PressableControl(const Engine& engine, std::string_view name, std::string& why) {
    const std::string quoted = "'" + std::string(name) + "'";
    std::vector<GameObject*> named = ControlsNamed(engine, name), pressable;
    std::optional<std::string> firstReason;
    for (GameObject* g : named) {
        auto reason = WhyNotPressable(*g);
        if (!reason) pressable.push_back(g);
        // Only the first reason in creation order is kept, and it is used only if nothing turns
        // out pressable.
        if (reason && !firstReason) firstReason = std::move(reason);
    }
    if (named.empty()) {
        why = "no active, interactable control named " + quoted;
        return nullptr;
    }
    if (pressable.empty()) {
        // firstReason is set here: some object was named and none was pressable, so each gave a
        // reason.
        why = "the control " + quoted + " cannot be pressed now: " + *firstReason;
        return nullptr;
    }
    // A player sees two controls; which one a script meant is not for the runner to guess.
    if (pressable.size() > 1) {
        why = std::to_string(pressable.size()) + " controls that can be pressed now are named " + quoted +
              ": the tap is ambiguous";
        return nullptr;
    }
    return pressable[0];
}

std::vector<std::string> PressableControlNames(const Engine& engine) {
    std::vector<std::string> out;
    for (auto& o : engine.objects()) {
        if (o->IsDestroyed() || WhyNotPressable(*o)) continue;
        // A name shared by two pressable controls is listed once, yet PressableControl refuses it
        // as ambiguous.
        if (std::find(out.begin(), out.end(), o->name) == out.end()) out.push_back(o->name);
    }
    return out;
}

}  // namespace rl
