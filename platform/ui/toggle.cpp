/*
 * Keeps an on/off state and its graphic in step, updating both before listeners hear of a change.
 */
#include "platform/ui/toggle.h"

#include "platform/core/gameobject.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace rl {

void Toggle::SetGraphic(Image* graphic) {
    graphic_ = graphic;
    // Set returns early on an unchanged state, so a new graphic must take the current one here.
    if (graphic) graphic->SetEnabled(on_);
}

bool Toggle::Interactable() const {
    return interactable && UiAcceptsInput(gameObject());
}

void Toggle::OnPointerClick() {
    if (Interactable()) SetIsOn(!on_);
}

void Toggle::Set(bool on, bool notify) {
    if (on == on_) return;
    on_ = on;
    if (Image* g = graphic_.alive()) g->SetEnabled(on_);
    if (notify) onValueChanged.Invoke(on_);
}

}  // namespace rl
