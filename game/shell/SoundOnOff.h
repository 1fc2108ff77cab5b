#pragma once
// The sound toggle. Sound is switched through the master volume, so every sound of the game
// follows it; the choice is kept under "Sound" ("On" / "Off"; anything but "On" is off). Loading
// the toggle applies the stored choice, so it has to be present when the game scene starts.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class GameObject;
}

namespace redline {

class SoundOnOff : public rl::Component {
public:
    rl::Ref<rl::GameObject> onTexture, OffTexture;  // exactly one is shown

    SoundOnOff();
    // The first default on a fresh profile, then the stored choice.
    void Start() override;
    // The toggle's button.
    void SwitchSound();

private:
    void ShowIcon(bool on);
};

}  // namespace redline
