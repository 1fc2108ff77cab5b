/*
 * Pauses the race by setting the time scale to 0 and resumes it by setting 1. No separate paused
 * flag is kept here: Escape reads whether the page is active to choose between the two.
 */
#include "game/race/PauseMenu.h"

#include "ads/JAllCalls.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/SoundEffects.h"
#include "platform/core/input.h"
#include "platform/core/time.h"

namespace redline {

void PauseMenu::OnDestroy() {
    // Another menu may have taken the slot since, so only the current holder clears it.
    if (instance.get() == this) instance.reset();
}

void PauseMenu::Update() {
    if (!rl::Input::GetKeyDown(rl::Key::Escape)) return;
    rl::GameObject* page = pausepage.get();
    if (page && page->activeSelf()) {
        BackButton();
        return;
    }
    // Only a race under way pauses: not the start screen, the boost's slow motion, a wreck or a result.
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->startGame || gm->destroy || gm->ispagethare) return;
    // A finished car may be in the boost's slow motion, and resuming would set the time scale to 1
    // instead of the 0.4 it had.
    if (RearWheelDrive* car = gm->playerCar.get(); car && car->finishpoint) return;
    OnPause();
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
