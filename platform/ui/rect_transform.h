#pragma once
// Layout of UI objects. Screen space is in pixels with the origin at the bottom-left
// corner and y pointing up (as OpenGL draws); UiHit::FromWindow turns a window's
// top-down pointer position into it.
//
// An object's rectangle is placed inside its parent's: the anchors pick a sub-rectangle
// of the parent (0..1 on each axis), sizeDelta is added to that sub-rectangle's size,
// and anchoredPosition moves the pivot away from the anchors' reference point. Sizes
// and positions are in canvas units; the root canvas turns them into pixels. The scale
// is the object's transform().localScale (x and y), applied around the pivot and
// inherited by the children; transform position and rotation play no part in layout.
// An object without a RectTransform passes its parent's rectangle through unchanged,
// so a graphic on it fills its parent.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rl {

class GameObject;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
    friend bool operator==(Rect, Rect) = default;
    // Half-open: a point on the right or top edge belongs to the neighbour.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
};

// Where an object's local rectangle lies on screen.
struct UiFrame {
    Vec2 origin;       // screen position of the pivot
    Vec2 scale{1, 1};  // pixels per canvas unit, on each axis
    Vec2 min, max;     // the local rectangle, relative to the pivot
    Rect ScreenRect() const;
    // The whole screen as a parent rectangle, at scaleFactor pixels per unit.
    static UiFrame Screen(Vec2 screenSize, float scaleFactor);
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    // Shrinks the rectangle (and everything below it) uniformly about its pivot, as far as needed
    // for it to lie inside the parent's rectangle; never grows it. A panel made for a roomy screen
    // stays whole on a small one, and one placed off-centre keeps clear of the parent's far edge:
    // at (0, -d) it stays at least 2d below the parent's top.
    bool fitInParent = false;

    // Fills the parent, inset by `inset` units on every side.
    void Stretch(float inset = 0);
    // Fixed size at one anchor point; the pivot sits on the anchor unless moved.
    void Place(Vec2 anchor, Vec2 size, Vec2 position = {});

    // This rectangle inside a parent frame.
    UiFrame Layout(const UiFrame& parent) const;
    // The on-screen rectangle in pixels, walking the parents up to the root canvas.
    Rect WorldRect(Vec2 screenSize) const;

    // The frame of any object: its own RectTransform inside its parents', below the root
    // canvas (whose rectangle is the whole screen). Without a canvas above it, the screen
    // is the parent at one pixel per unit.
    static UiFrame FrameOf(const GameObject& obj, Vec2 screenSize);
};

}  // namespace rl
