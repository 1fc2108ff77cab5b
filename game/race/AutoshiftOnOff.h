#pragma once
// The player's autoshift setting on the settings page, kept under "Autoshift" ("On" / "Off";
// anything but "On" is off, and so is a new profile). Every race starts with autoshift as it says
// (GameManager's set-up), whatever a console call or the A key left on in the race before.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class GameObject;
class Text;
}  // namespace rl

namespace redline {

class AutoshiftOnOff : public rl::Component {
public:
    static constexpr const char* kKey = "Autoshift";
    rl::Ref<rl::GameObject> onTexture, OffTexture;  // exactly one is shown

    static bool Setting();

    void Start() override;
    // The row's button: the setting the other way, autoshift with it at once.
    void Switch();

private:
    void ShowIcon(bool on);
};

// "AUTO" on the race HUD (text `autoshifttext`) while autoshift is on; hidden while it is off.
class AutoshiftBadge : public rl::Component {
public:
    rl::Ref<rl::Text> text;
    void LateUpdate() override;

private:
    int shown_ = -1;  // -1 before the first look, else whether the badge shows
};

}  // namespace redline
