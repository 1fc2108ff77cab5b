#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"

namespace rl {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// The largest factor up to 1 by which a rectangle of `size` (scaled by `scale`) may be drawn about
// its pivot at `at` so that it stays inside the parent's rectangle. A pivot outside the parent
// cannot be fitted: 1.
float FitFactor(const UiFrame& parent, Vec2 at, Vec2 size, Vec2 scale, Vec2 pivot) {
    if (at.x < parent.min.x || at.x > parent.max.x || at.y < parent.min.y || at.y > parent.max.y) return 1;
    float k = 1;
    auto limit = [&k](float room, float extent) {
        if (extent > 0) k = std::min(k, room / extent);
    };
    const float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    limit(at.x - parent.min.x, pivot.x * w);
    limit(parent.max.x - at.x, (1 - pivot.x) * w);
    limit(at.y - parent.min.y, pivot.y * h);
    limit(parent.max.y - at.y, (1 - pivot.y) * h);
    return k;
}
}  // namespace

Rect UiFrame::ScreenRect() const {
    // A negative scale mirrors the rectangle; it still covers the same pixels.
    Vec2 a = origin + Mul(scale, min), b = origin + Mul(scale, max);
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

UiFrame UiFrame::Screen(Vec2 screenSize, float scaleFactor) {
    float s = scaleFactor > 0 ? scaleFactor : 1;
    // Dividing by s cancels the scale: 1280 pixels at 2 are 640 units, which ScreenRect turns back
    // into 1280.
    return {.origin = {}, .scale = {s, s}, .min = {}, .max = {screenSize.x / s, screenSize.y / s}};
}

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    // The pivot shares out the lost size; at 0.5 each edge moves in by inset.
    sizeDelta = {-2 * inset, -2 * inset};
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

UiFrame RectTransform::Layout(const UiFrame& parent) const {
    Vec2 span = parent.max - parent.min;
    Vec2 a0 = parent.min + Mul(anchorMin, span);
    Vec2 a1 = parent.min + Mul(anchorMax, span);
    Vec2 size = (a1 - a0) + sizeDelta;
    Vec2 pivotAt = a0 + Mul(a1 - a0, pivot) + anchoredPosition;
    const Vec3& s = transform().localScale;
    const float k = fitInParent ? FitFactor(parent, pivotAt, size, {s.x, s.y}, pivot) : 1.0f;
    return {.origin = parent.origin + Mul(parent.scale, pivotAt),
            .scale = Mul(parent.scale, Vec2{s.x, s.y} * k),
            .min = Mul(pivot, size) * -1.0f,
            .max = Mul(Vec2{1 - pivot.x, 1 - pivot.y}, size)};
}

Rect RectTransform::WorldRect(Vec2 screenSize) const {
    return FrameOf(gameObject(), screenSize).ScreenRect();
}

UiFrame RectTransform::FrameOf(const GameObject& obj, Vec2 screenSize) {
    const Canvas* root = Canvas::RootOf(obj);
    // The objects below the root, obj first: the root canvas covers the screen whatever
    // its own anchors say.
    std::vector<const GameObject*> chain;
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        if (root && &t->gameObject() == &root->gameObject()) break;
        chain.push_back(&t->gameObject());
    }
    UiFrame frame = UiFrame::Screen(screenSize, root ? root->ScaleFactor(screenSize) : 1.0f);
    // Runs from the top down because each Layout needs its parent's finished frame.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const auto* rt = (*it)->GetComponent<RectTransform>()) frame = rt->Layout(frame);
    return frame;
}

}  // namespace rl
