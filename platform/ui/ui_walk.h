#pragma once
// The one walk over the UI that drawing and hit testing share, so what is drawn in
// front is what a press reaches first.
#include <functional>

#include "platform/core/math.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    UiFrame frame;
    UiGroupState group;
    // The masks above the object (RectMask) leave only this screen rectangle to it.
    bool clipped = false;
    Rect clip;
};

// Every object of the active, enabled root canvases, back to front: canvases by sorting
// order, within a canvas depth-first with later siblings in front. Inactive or destroyed
// objects and disabled nested canvases are left out with their subtrees.
// A RectMask clips the objects below it (not itself) to its rectangle.
void WalkUi(Vec2 screenSize, const std::function<void(const UiNode&)>& visit);

}  // namespace rl
