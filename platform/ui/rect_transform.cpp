/*
 * Computes where UI rectangles land on screen by passing a frame from parent to child. FrameOf
 * starts with the whole screen in canvas units and applies Layout once per RectTransform on the
 * way down; ScreenRect turns the final frame into pixels.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"

namespace rl {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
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
    // For a parent spanning 0 to 1280 with both anchors and the pivot at 0.5, size 100 and
    // position 20, the pivot lands at 660 and the local rectangle runs from -50 to 50.
    Vec2 pivotAt = a0 + Mul(a1 - a0, pivot) + anchoredPosition;
    const Vec3& s = transform().localScale;
    // The pivot is placed with the parent's scale alone, so an object's own scale never moves its
    // pivot.
    return {.origin = parent.origin + Mul(parent.scale, pivotAt),
            .scale = Mul(parent.scale, {s.x, s.y}),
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
