/*
 * Clicks and tint share one test, Interactable, so a canvas or group that blocks input also makes
 * the button look disabled.
 */
#include "platform/ui/button.h"

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace rl {

bool Button::Interactable() const {
    return interactable && UiAcceptsInput(gameObject());
}

void Button::SetInteractable(bool on) {
    // Setting the same value again leaves no trace event.
    if (interactable == on) return;
    interactable = on;
    Trace::Emit("interactable", {{"obj", gameObject().name}, {"on", on}});
}

void Button::OnPointerClick() {
    if (!Interactable()) return;
    onClick_.Invoke();
}

Image* Button::graphic() const {
    if (targetGraphic) return targetGraphic.alive();
    return gameObject().GetComponent<Image>();
}

Color Button::CurrentTint() const {
    // Tested before held_, so a button disabled mid-press shows disabled, not pressed.
    if (!Interactable()) return colors.disabled;
    return held_ ? colors.pressed : colors.normal;
}

}  // namespace rl
