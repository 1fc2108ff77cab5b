#pragma once
// A canvas group fades and locks a whole subtree of the UI: its alpha multiplies the
// colour of every graphic below it, `interactable` false leaves the controls below it
// visible but dead (presses on them reach no control), and `blocksRaycasts` false lets
// presses pass through the subtree to whatever is behind it. Nested groups combine
// unless one ignores its parents.
#include "platform/core/component.h"

namespace rl {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1;  // used clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the enabled groups on a path from a root down to an object add up to.
struct UiGroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The state below `group`, given the state above it.
    UiGroupState Below(const CanvasGroup& group) const;
    // The state at obj: its own groups and those above it.
    static UiGroupState At(const GameObject& obj);
};

// Whether a press can reach a control on obj: no disabled canvas above it, and its groups
// interactable and blocking. Controls fold this into their Interactable(), so scripts
// can only tap what a player could press.
bool UiAcceptsInput(const GameObject& obj);

}  // namespace rl
