/*
 * Keeps the stored autoshift choice, its two icons and the running driver aid in step. Switch
 * writes the opposite of the stored value, then hands that same value to the icons and to
 * Autoshift, while the badge follows the live state instead.
 */
#include "game/race/AutoshiftOnOff.h"

#include "game/race/Autoshift.h"
#include "platform/core/gameobject.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace redline {

bool AutoshiftOnOff::Setting() {
    return rl::PlayerPrefs::GetString(kKey) == "On";
}

void AutoshiftOnOff::Start() {
    ShowIcon(Setting());
}

void AutoshiftOnOff::Switch() {
    const bool on = !Setting();
    rl::PlayerPrefs::SetString(kKey, on ? "On" : "Off");
    ShowIcon(on);
    Autoshift::SetEnabled(on);
}

void AutoshiftOnOff::ShowIcon(bool on) {
    if (rl::GameObject* g = onTexture.get()) g->SetActive(on);
    if (rl::GameObject* g = OffTexture.get()) g->SetActive(!on);
}

void AutoshiftBadge::LateUpdate() {
    const int on = Autoshift::enabled() ? 1 : 0;
    // Text and visibility are touched only when the state differs from the last look.
    if (on == shown_) return;
    shown_ = on;
    rl::Text* t = text.get();
    if (!t) return;
    t->SetText(on ? "AUTO" : "");
    t->gameObject().SetActive(on != 0);
}

}  // namespace redline
