#include "platform/ui/ui_walk.h"

#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"

namespace rl {
namespace {
void Walk(GameObject& g, const UiFrame& parent, UiGroupState group, bool root,
          const std::function<void(const UiNode&)>& visit) {
    if (g.IsDestroyed() || !g.activeSelf()) return;
    UiFrame frame = parent;
    if (!root) {
        if (auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
        if (auto* rt = g.GetComponent<RectTransform>()) frame = rt->Layout(parent);
    }
    if (auto* cg = g.GetComponent<CanvasGroup>(); cg && cg->enabled()) group = group.Below(*cg);
    visit({&g, frame, group});
    for (Transform* child : g.transform().children()) Walk(child->gameObject(), frame, group, false, visit);
}
}  // namespace

void WalkUi(Vec2 screenSize, const std::function<void(const UiNode&)>& visit) {
    for (Canvas* c : Canvas::Roots()) {
        GameObject& g = c->gameObject();
        Transform* above = g.transform().parent();
        UiGroupState group = above ? UiGroupState::At(above->gameObject()) : UiGroupState{};
        Walk(g, UiFrame::Screen(screenSize, c->ScaleFactor(screenSize)), group, true, visit);
    }
}

}  // namespace rl
