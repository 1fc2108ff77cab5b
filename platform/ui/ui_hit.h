#pragma once
// Which control a pointer press reaches. The front-most raycast target under the point
// decides: a control (a component implementing PointerTarget), an image or a text with
// raycastTarget set. A press on a control's raycast target, or on a child of it, goes to
// that control if it is interactable, and to no control otherwise; a press on a graphic
// outside any control stops there too. Groups that do not block raycasts are passed
// through. A press that reaches no control still counts as a press of the primary
// pointer (Input::GetMouseButtonDown).
#include "platform/core/math.h"

namespace rl {

class GameObject;

class UiHit {
public:
    // The control a press at screenPoint (pixels, origin bottom-left) reaches, or nullptr.
    static GameObject* Pick(Vec2 screenPoint, Vec2 screenSize);
    // Queues that press in the running engine's input stream; returns the control.
    static GameObject* PressAt(Vec2 screenPoint, Vec2 screenSize);
    // A window's pointer position (pixels from the top-left corner) as a screen point,
    // at the centre of the pixel.
    static Vec2 FromWindow(Vec2 windowPixel, Vec2 screenSize) {
        return {windowPixel.x + 0.5f, screenSize.y - windowPixel.y - 0.5f};
    }
};

}  // namespace rl
