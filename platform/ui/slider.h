#pragma once
// A value between a minimum and a maximum, shown as a fill and a handle that follow it.
// The value is always kept inside the range (whole numbers when asked); a change
// notifies the listeners unless set without notification.
#include <cstddef>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_event.h"

namespace rl {

class RectTransform;

class Slider : public Component, public PointerTarget {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0 at the minimum, 1 at the maximum.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // Changing the range or the rounding moves the value into it (and notifies when it moves).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    UiEvent<float> onValueChanged;

    Direction direction = Direction::LeftToRight;
    // The fill grows from the start edge to the value; the handle sits on the value.
    // Both are laid out through their anchors inside their parents.
    void SetVisuals(RectTransform* fill, RectTransform* handle);

    bool interactable = true;
    bool Interactable() const override;
    // Moves the value to where a pointer is along the slider's rectangle.
    void SetValueFromScreenPoint(Vec2 screenPoint, Vec2 screenSize);

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;
    void UpdateVisuals();

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    Ref<RectTransform> fill_, handle_;
};

}  // namespace rl
