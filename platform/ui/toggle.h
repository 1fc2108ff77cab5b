#pragma once
// An on/off control: a click flips it; its graphic (a check mark) shows while it is on.
#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/ui/ui_event.h"

namespace rl {

class Image;

class Toggle : public Component, public PointerTarget {
public:
    bool isOn() const { return on_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    UiEvent<bool> onValueChanged;

    // Enabled while the toggle is on.
    void SetGraphic(Image* graphic);

    bool interactable = true;
    bool Interactable() const override;
    void OnPointerClick() override;

private:
    void Set(bool on, bool notify);

    bool on_ = false;
    Ref<Image> graphic_;
};

}  // namespace rl
