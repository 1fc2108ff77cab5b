#pragma once
// A pressable control with click listeners. Its target graphic is tinted by its state
// (normal, held down, not interactable) when the UI is drawn.
#include <cstddef>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/ui/color.h"
#include "platform/ui/ui_event.h"

namespace rl {

class Image;

struct ColorBlock {
    Color normal = Color::white();
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public Component, public PointerTarget {
public:
    using Listener = std::function<void()>;

    // The id removes the listener again. Listeners may change the list while called.
    int AddListener(Listener fn) { return onClick_.AddListener(std::move(fn)); }
    void RemoveListener(int id) { onClick_.RemoveListener(id); }
    void RemoveAllListeners() { onClick_.RemoveAllListeners(); }
    std::size_t listenerCount() const { return onClick_.listenerCount(); }

    bool interactable = true;
    // Sets the flag; a change is traced as `interactable` {obj, on}.
    void SetInteractable(bool on);
    // Its own flag, and nothing above it (canvas, groups) keeping presses away.
    bool Interactable() const override;
    void OnPointerClick() override;
    void OnPointerDown() override { held_ = true; }
    void OnPointerUp() override { held_ = false; }
    void OnDisable() override { held_ = false; }

    Ref<Image> targetGraphic;  // empty: the Image on this object, if any
    ColorBlock colors;
    Image* graphic() const;
    Color CurrentTint() const;

private:
    UiEvent<> onClick_;
    bool held_ = false;
};

}  // namespace rl
