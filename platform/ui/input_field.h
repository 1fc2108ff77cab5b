#pragma once
// A text entry control.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/input.h"

namespace rl {

class InputField : public Component, public TextTarget {
public:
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
