#pragma once
// What the UI looks like this frame, as a flat list the renderer draws in order (back to
// front) without knowing about objects, groups or layout. Colours already carry the
// button tints and the canvas groups' alpha; horizontal and vertical fills are already
// cut out of the rectangle. Fully transparent, empty and zero-sized items are left out.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/color.h"
#include "platform/ui/picture.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl {

class GameObject;

struct UiDrawItem {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    const GameObject* object = nullptr;  // valid for the frame the list was made in
    Rect rect;                           // screen pixels, origin bottom-left
    Color color;

    // Image: the part of the picture shown, in 0..1 with (0,0) at the picture's
    // bottom-left corner as displayed.
    std::shared_ptr<const Picture> picture;
    Rect uv{0, 0, 1, 1};
    // A radial fill is left to the renderer: only the sector of fillAmount (0..1) is drawn,
    // starting at fillOrigin (FillOrigin::Radial*).
    bool radial = false;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Text: drawn in DejaVu Sans at fontPx pixels inside rect.
    std::string text;
    float fontPx = 0;
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
    bool shadow = true;  // a light text's drop shadow
};

struct UiDrawList {
    std::vector<UiDrawItem> items;

    // The running engine's UI on a screen of this size.
    static UiDrawList Collect(Vec2 screenSize);
};

}  // namespace rl
