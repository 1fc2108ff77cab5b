#pragma once
// A UI text. Changes of its content are traced as `text` {obj, text}.
#include <string>

#include "platform/core/component.h"

namespace rl {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string value);
    Color color = Color::white();

private:
    std::string text_;
};

}  // namespace rl
