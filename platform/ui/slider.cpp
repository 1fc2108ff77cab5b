/*
 * Keeps a number inside a range and mirrors it in the anchors of a fill and a handle. Changes of
 * value, range or rounding end in Set, which clamps, stores, updates the visuals and then
 * notifies. Pointer positions become a fraction of the rectangle first and take the same path.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace rl {
namespace {
float& Along(Vec2& v, bool vertical) {
    return vertical ? v.y : v.x;
}
}  // namespace

float Slider::normalizedValue() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float t) {
    // NaN would pass through the clamp and end up as the lower bound in Clamped, so it is dropped
    // and the value stays.
    if (std::isnan(t)) return;
    SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
}

void Slider::SetVisuals(RectTransform* fill, RectTransform* handle) {
    fill_ = fill;
    handle_ = handle;
    UpdateVisuals();
}

bool Slider::Interactable() const {
    return interactable && UiAcceptsInput(gameObject());
}

void Slider::SetValueFromScreenPoint(Vec2 screenPoint, Vec2 screenSize) {
    if (!Interactable()) return;
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    Rect r = RectTransform::FrameOf(gameObject(), screenSize).ScreenRect();
    float span = vertical ? r.h : r.w;
    if (span <= 0) return;
    // With a rectangle from x 100 and 200 wide, a point at 150 gives 0.25, or 0.75 when reversed.
    float t = ((vertical ? screenPoint.y - r.y : screenPoint.x - r.x)) / span;
    SetNormalizedValue(reversed ? 1 - t : t);
}

float Slider::Clamped(float v) const {
    // The minimum may lie above the maximum, and std::clamp needs its bounds in order.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (std::isnan(v)) v = lo;
    if (whole_) v = std::round(v);
    return std::clamp(v, lo, hi);
}

void Slider::Set(float v, bool notify) {
    float next = Clamped(v);
    const bool changed = next != value_;
    // Stored before the listeners run, so one that reads value() sees the new number.
    value_ = next;
    UpdateVisuals();  // also after a change of direction or visuals
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float n = std::clamp(normalizedValue(), 0.0f, 1.0f);
    if (RectTransform* f = fill_.alive()) {
        // At n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
        Along(f->anchorMin, vertical) = reversed ? 1 - n : 0;
        Along(f->anchorMax, vertical) = reversed ? 1 : n;
    }
    if (RectTransform* h = handle_.alive())
        Along(h->anchorMin, vertical) = Along(h->anchorMax, vertical) = reversed ? 1 - n : n;
}

}  // namespace rl
