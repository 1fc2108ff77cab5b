#pragma once
// A UI text. Changes of its content are traced as `text` {obj, text}; its looks are not. A text
// that is not the game's own (a stand-in SDK's view, which traces what it shows itself; a tool's
// lines that follow the clock) sets `traced` false.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/color.h"

namespace rl {

// Where the text sits in its rectangle.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string value);

    Color color = Color::white();
    int fontSize = 14;  // canvas units; the canvas scales it with the screen
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
    bool raycastTarget = true;  // as Image::raycastTarget
    bool traced = true;
    // Light text gets a soft drop shadow so that it reads over the bright road and sky; a text on
    // its own dark panel needs none.
    bool shadow = true;

private:
    std::string text_;
};

}  // namespace rl
