/*
 * Finds the control under a point in two stages. The shared UI walk runs back to front and the
 * last match is kept, then the search climbs from it to the nearest control. If that control
 * refuses input the answer is null, with no second try further back.
 */
#include "platform/ui/ui_hit.h"

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/input.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_walk.h"

namespace rl {
namespace {
bool HasControl(const GameObject& g) {
    for (auto& c : g.components())
        if (dynamic_cast<PointerTarget*>(c.get()) && c->enabled() && !c->IsDestroyed()) return true;
    return false;
}

bool IsRaycastTarget(const GameObject& g) {
    if (HasControl(g)) return true;
    if (auto* i = g.GetComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = g.GetComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

// The nearest control on g or above it: where a press on a button's label goes.
GameObject* ControlFor(GameObject& g) {
    for (Transform* t = &g.transform(); t; t = t->parent())
        if (HasControl(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// One enabled control component that accepts input is enough, provided UiAcceptsInput agrees for
// the object.
bool Interactable(const GameObject& g) {
    if (!UiAcceptsInput(g)) return false;
    for (auto& c : g.components())
        if (auto* p = dynamic_cast<PointerTarget*>(c.get()); p && c->enabled() && p->Interactable())
            return true;
    return false;
}
}  // namespace

GameObject* UiHit::Pick(Vec2 screenPoint, Vec2 screenSize) {
    GameObject* top = nullptr;
    WalkUi(screenSize, [&](const UiNode& n) {
        // Each later match replaces the earlier one. Under a mask, the point has to lie in the
        // clip as well as in the object's own rectangle.
        if (n.group.blocksRaycasts && n.frame.ScreenRect().Contains(screenPoint) &&
            (!n.clipped || n.clip.Contains(screenPoint)) && IsRaycastTarget(*n.object))
            top = n.object;
    });
    if (!top) return nullptr;
    GameObject* control = ControlFor(*top);
    return control && Interactable(*control) ? control : nullptr;
}

GameObject* UiHit::PressAt(Vec2 screenPoint, Vec2 screenSize) {
    GameObject* hit = Pick(screenPoint, screenSize);
    // A null hit is queued too, as a press without a target.
    if (Engine* e = Engine::Current())
        e->input().push_back({.kind = InputEvent::Kind::Press, .target = Ref<GameObject>(hit)});
    return hit;
}

}  // namespace rl
