#pragma once
// A text entry control. A press on it gives it the keyboard's focus: the window's typed text goes
// to the focused field (one at a time) until Enter, Escape or a press elsewhere ends the typing.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/input.h"

namespace rl {

class InputField : public Component, public TextTarget, public PointerTarget {
public:
    // The field that takes typed text: the one pressed last, while it is active and interactable.
    static InputField* Focused();
    static void Blur();

    bool Interactable() const override { return interactable; }
    void OnPointerClick() override;
    void OnDisable() override;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    void SetTypedText(const std::string& value) override;

    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;
    int characterLimit = 0;  // 0: no limit (counted in code points)
    bool interactable = true;

private:
    std::string text_;
};

}  // namespace rl
