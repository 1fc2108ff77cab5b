#pragma once
// A canvas: the root of a UI tree. Its rectangle is the whole screen, and it scales its
// layout with the screen so that a HUD keeps its proportions when the window is resized.
// A disabled canvas (Component::SetEnabled(false)) draws nothing and takes no presses.
//
// Root canvases (no canvas above them) draw in order of sortingOrder, ties in order of
// creation; a higher order is in front. A canvas nested below another is laid out and
// drawn as part of the root's tree; disabling it hides its subtree.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rl {

class GameObject;

class Canvas : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize,    // scaleFactor pixels per unit at any screen size
        ScaleWithScreenSize,  // referenceResolution units fill the screen, blended by matchWidthOrHeight
    };

    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    // 0 follows the screen's width, 1 its height; between, a geometric blend of the two,
    // so a window twice as wide and as high as the reference doubles every size.
    float matchWidthOrHeight = 0.5f;
    // ScaleWithScreenSize never scales so far that the reference rectangle would not fit on the
    // screen: on a screen of another shape (a narrow window, a wide one) the whole layout made for
    // the reference stays in view, its corners at the screen's corners, with room to spare on one axis.
    bool fitReference = false;
    float scaleFactor = 1;

    // Pixels per canvas unit on a screen of this size.
    float ScaleFactor(Vec2 screenSize) const;

    // The largest screen this run's UI may be drawn on: the display's size with a window (and the
    // window's, should it grow past it), the reference 1280 x 720 headless. Downloaded pictures are
    // kept no larger than they would be drawn on it.
    static Vec2 LargestScreen();
    // Widens it (it never shrinks).
    static void NoteScreen(Vec2 size);

    // The top-most canvas on obj or above it, enabled or not; nullptr outside any canvas.
    static Canvas* RootOf(const GameObject& obj);
    // The active, enabled root canvases of the running engine, back to front.
    static std::vector<Canvas*> Roots();
};

}  // namespace rl
