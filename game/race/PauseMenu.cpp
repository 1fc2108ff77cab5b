#include "game/race/PauseMenu.h"

#include "ads/JAllCalls.h"
#include "game/shell/SoundEffects.h"
#include "platform/core/time.h"

namespace redline {

void PauseMenu::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void PauseMenu::OnPause() {
    PlaySoundEffect("ButtonClick");
    rl::Time::SetTimeScale(0);
    if (rl::GameObject* page = pausepage.get()) page->SetActive(true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::paused, 0, 0);
    rl::JAllCalls::ShowExitPage2();
}

void PauseMenu::BackButton() {
    PlaySoundEffect("BackClick");
    rl::Time::SetTimeScale(1);
    rl::JAllCalls::HideAll();
    if (rl::GameObject* page = pausepage.get()) page->SetActive(false);
}

}  // namespace redline
