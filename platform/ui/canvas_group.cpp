/*
 * Folds the enabled groups on the path down to an object into one alpha and two flags, which then
 * decide whether a press is accepted there.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"

namespace rl {

UiGroupState UiGroupState::Below(const CanvasGroup& group) const {
    // Starting from the defaults drops everything above: 0.5 below 0.5 gives 0.5 here instead of
    // 0.25.
    UiGroupState above = group.ignoreParentGroups ? UiGroupState{} : *this;
    return {.alpha = above.alpha * std::clamp(group.alpha, 0.0f, 1.0f),
            .interactable = above.interactable && group.interactable,
            .blocksRaycasts = above.blocksRaycasts && group.blocksRaycasts};
}

UiGroupState UiGroupState::At(const GameObject& obj) {
    std::vector<const GameObject*> chain;
    // Collected upwards but folded from the top down, because an ignoring group must discard only
    // what lies above it.
    for (const Transform* t = &obj.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    UiGroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const auto* g = (*it)->GetComponent<CanvasGroup>(); g && g->enabled()) state = state.Below(*g);
    return state;
}

bool UiAcceptsInput(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (const auto* c = t->gameObject().GetComponent<Canvas>(); c && !c->enabled()) return false;
    UiGroupState s = UiGroupState::At(obj);
    return s.interactable && s.blocksRaycasts;
}

}  // namespace rl
