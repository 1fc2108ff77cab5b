/*
 * Visits UI objects parent first, which gives the back-to-front order. Frame, group state and clip
 * are handed down as copies or constants, so what one branch changes does not reach its siblings.
 */
#include "platform/ui/ui_walk.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_mask.h"

namespace rl {
namespace {
Rect Overlap(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Spans 0 to 100 and 80 to 150 share 20 units from 80. Rectangles that lie apart give size 0,
    // not a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(GameObject& g, const UiFrame& parent, UiGroupState group, bool root, const UiNode& above,
          const std::function<void(const UiNode&)>& visit) {
    if (g.IsDestroyed() || !g.activeSelf()) return;
    UiFrame frame = parent;
    // A root keeps the screen frame it was given; its own RectTransform is not applied.
    if (!root) {
        if (auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
        if (auto* rt = g.GetComponent<RectTransform>()) frame = rt->Layout(parent);
    }
    if (auto* cg = g.GetComponent<CanvasGroup>(); cg && cg->enabled()) group = group.Below(*cg);
    const UiNode node{&g, frame, group, above.clipped, above.clip};
    visit(node);
    // The mask goes into a copy made after the visit, so it limits the children and not the object
    // itself.
    UiNode below = node;
    if (auto* mask = g.GetComponent<RectMask>(); mask && mask->enabled()) {
        below.clip = below.clipped ? Overlap(below.clip, frame.ScreenRect()) : frame.ScreenRect();
        below.clipped = true;
    }
    for (Transform* child : g.transform().children())
        Walk(child->gameObject(), frame, group, false, below, visit);
}
}  // namespace

void WalkUi(Vec2 screenSize, const std::function<void(const UiNode&)>& visit) {
    for (Canvas* c : Canvas::Roots()) {
        GameObject& g = c->gameObject();
        Transform* above = g.transform().parent();
        UiGroupState group = above ? UiGroupState::At(above->gameObject()) : UiGroupState{};
        Walk(g, UiFrame::Screen(screenSize, c->ScaleFactor(screenSize)), group, true, UiNode{}, visit);
    }
}

}  // namespace rl
