#pragma once
// A pressable control with click listeners.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/input.h"

namespace rl {

class Button : public Component, public PointerTarget {
public:
    using Listener = std::function<void()>;

    // The id removes the listener again.
    int AddListener(Listener fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    std::size_t listenerCount() const { return listeners_.size(); }

    bool interactable = true;
    bool Interactable() const override { return interactable; }
    void OnPointerClick() override;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace rl
