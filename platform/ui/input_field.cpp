/*
 * Keeps one focused field for the whole program and passes text changes through SetText, which
 * applies the limit and reports real changes only.
 */
#include "platform/ui/input_field.h"

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"

namespace rl {
namespace {
// Cuts a UTF-8 text after `limit` code points.
std::string CutToCodePoints(const std::string& s, int limit) {
    if (limit <= 0) return s;
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes count: a two-byte
        // letter then "a" with limit 1 is cut at byte 2.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == limit) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}
Ref<InputField> g_focused;

}  // namespace

InputField* InputField::Focused() {
    // A field made non-interactable keeps its focus but is not reported until it is interactable
    // again.
    InputField* f = g_focused.alive();
    return f && f->isActiveAndEnabled() && f->interactable ? f : nullptr;
}

void InputField::Blur() {
    g_focused.reset();
}

void InputField::OnPointerClick() {
    if (interactable) g_focused = Ref<InputField>(this);
}

void InputField::OnDisable() {
    if (g_focused.get() == this) g_focused.reset();
}

void InputField::SetText(std::string value) {
    value = CutToCodePoints(value, characterLimit);
    // Compared after the cut, so typing beyond the limit raises no change.
    if (value == text_) return;
    text_ = std::move(value);
    Trace::Emit("text", {{"obj", gameObject().name}, {"text", text_}});
    if (onValueChanged) onValueChanged(text_);
}

void InputField::SetTypedText(const std::string& value) {
    if (!interactable) return;
    SetText(value);
    if (onEndEdit) onEndEdit(text_);
}

}  // namespace rl
