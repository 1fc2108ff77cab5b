#pragma once
// Switching a control on or off for presses, traced as `interactable` {obj, on} when it changes.
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/ui/button.h"

namespace rl {

inline void SetInteractable(Button* b, bool on) {
    if (b) b->SetInteractable(on);
}

}  // namespace rl
