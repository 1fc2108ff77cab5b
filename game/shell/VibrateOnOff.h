#pragma once
// The vibration toggle, kept under "vibrate" ("On" / "Off"; anything but "On" is off). There is no
// master switch for vibration: each place that vibrates asks the stored choice first
// (VibrateIfOn).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class GameObject;
}

namespace redline {

class VibrateOnOff : public rl::Component {
public:
    rl::Ref<rl::GameObject> onTexture, OffTexture;  // exactly one is shown

    VibrateOnOff();
    // The first default on a fresh profile, then the stored choice (vibrating once when on).
    void Start() override;
    // The toggle's button (named so after the sound toggle's).
    void SwitchSound();
    // One short vibration when "vibrate" is "On".
    static void VibrateIfOn();

private:
    void ShowIcon(bool on);
};

}  // namespace redline
