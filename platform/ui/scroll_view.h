#pragma once
// A list that scrolls sideways: its content (a row of fixed size, placed at the view's left edge)
// moves inside the view's rectangle and never leaves a gap at either end; a row narrower than the
// view stands in its middle (once scrolled or dragged, or Scroll(0)). Dragging the view moves
// the content with the pointer; Scroll moves it by a number of canvas units (buttons beside the
// list step it a view at a time). Put a RectMask on the same object to clip the row to the view.
#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/object.h"

namespace rl {

class RectTransform;

class ScrollView : public Component, public PointerTarget {
public:
    Ref<RectTransform> content;
    // Canvas units per axis unit of a drag (a drag of one axis unit moves a pointer 20 pixels).
    float dragUnits = 20;

    // Moves the content by `units` along the row: positive brings later items into view.
    void Scroll(float units);
    // One view's width towards the end (+1) or the start (-1).
    void Page(int direction);
    // 0 with the row's start in view, 1 with its end; 0 when the row fits.
    float position() const;

    void OnDrag(float dx, float dy) override;

private:
    float Travel() const;  // how far the row can move
};

}  // namespace rl
