#include "platform/ui/button.h"

#include <algorithm>

namespace rl {

int Button::AddListener(Listener fn) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::OnPointerClick() {
    if (!interactable) return;
    // A listener may change the list (or destroy this button's page): call a copy.
    auto copy = listeners_;
    for (auto& [id, fn] : copy) fn();
}

}  // namespace rl
