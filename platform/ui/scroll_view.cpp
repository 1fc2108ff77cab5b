#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/ui/rect_transform.h"

namespace rl {

float ScrollView::Travel() const {
    const RectTransform* row = content.alive();
    const auto* view = gameObject().GetComponent<RectTransform>();
    if (!row || !view) return 0;
    return std::max(0.0f, row->sizeDelta.x - view->sizeDelta.x);
}

void ScrollView::Scroll(float units) {
    RectTransform* row = content.alive();
    const auto* view = gameObject().GetComponent<RectTransform>();
    if (!row) return;
    if (view && row->sizeDelta.x < view->sizeDelta.x) {
        // A row that fits stays in the middle of the view.
        row->anchoredPosition.x = (view->sizeDelta.x - row->sizeDelta.x) / 2;
        return;
    }
    row->anchoredPosition.x = std::clamp(row->anchoredPosition.x - units, -Travel(), 0.0f);
}

void ScrollView::Page(int direction) {
    if (const auto* view = gameObject().GetComponent<RectTransform>())
        Scroll(static_cast<float>(direction) * view->sizeDelta.x);
}

float ScrollView::position() const {
    const RectTransform* row = content.alive();
    const float travel = Travel();
    return row && travel > 0 ? -row->anchoredPosition.x / travel : 0.0f;
}

void ScrollView::OnDrag(float dx, float /*dy*/) {
    // The row follows the pointer: dragging to the left brings later items in.
    Scroll(-dx * dragUnits);
}

}  // namespace rl
