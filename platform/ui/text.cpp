/*
 * Stores new text content and, when `traced` is set, emits a trace entry; an equal value does
 * neither.
 */
#include "platform/ui/text.h"

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"

namespace rl {

void Text::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    if (traced) Trace::Emit("text", {{"obj", gameObject().name}, {"text", text_}});
}

}  // namespace rl
