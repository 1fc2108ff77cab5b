/*
 * Opens the reward panel when the countdown reports its end, and settles the day's claim whichever
 * way it comes. GainSomethingByTime() unlocks today's button and scales the panel in. The two
 * reward buttons and the delayed AnimateToUP() all end in ClaimedNow(), where isClaimed lets just
 * the first one through. That claim stores the next day, restarts the countdown by message, renews
 * the reminder and shrinks the panel. Nothing here sets isLoadedPanel or isClaimed back, so one
 * component opens once and claims once.
 */
#include "game/garage/DailyReward.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/race/GameManager.h"
#include "game/shell/GameData.h"
#include "game/shell/SoundEffects.h"
#include "game/shell/SubTimer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "services/JFirebaseManager.h"
#include "services/JNotification.h"

namespace redline {
namespace {

constexpr double kPanelTime = 0.25;
constexpr double kPanelDelay = 0.12;

// An index past the end or an empty reference is skipped, so the lists may be shorter than
// claimButton, whose size drives the loop in GainSomethingByTime().
void Show(const std::vector<rl::Ref<rl::GameObject>>& list, std::size_t i, bool on) {
    if (i < list.size())
        if (rl::GameObject* g = list[i].get()) g->SetActive(on);
}

void SetPressable(const std::vector<rl::Ref<rl::Button>>& list, std::size_t i, bool on) {
    if (i >= list.size()) return;
    if (rl::Button* b = list[i].get()) b->SetInteractable(on);
}

void ScalePanel(rl::GameObject* panel, int to) {
    if (!panel) return;
    rl::Tween::ScaleTo(panel, {{"x", to},
                               {"y", to},
                               {"z", to},
                               {"islocal", true},
                               {"time", kPanelTime},
                               {"delay", kPanelDelay},
                               {"easetype", "easeInCirc"}});
}

}  // namespace

DailyReward::DailyReward() {
    Method("GainSomethingByTime", &DailyReward::GainSomethingByTime);
    Method("AnimateToUP", &DailyReward::AnimateToUP);
}

// nextLabelAt_ starts at 0, so the first frame already fills the label.
void DailyReward::Update() {
    const double now = rl::Time::realtimeSinceStartup();
    if (now < nextLabelAt_) return;
    nextLabelAt_ = now + 1;
    ShowNextReward();
}

// Rounds up, so that the text reaches 0:00:00 only when nothing is left: 3661.2 s becomes 3662 and
// reads "1:01:02". Hours do not wrap at a day, and a negative wait counts as 0.
std::string DailyReward::WaitText(double seconds) {
    const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return buf;
}

void DailyReward::ShowNextReward() {
    rl::Text* label = nextRewardText.get();
    SubTimer* timer = gameObject().GetComponent<SubTimer>();
    if (!label || !timer) return;
    // While a claim is open the panel itself is in view; the label has nothing to add.
    const double left = isLoadedPanel && !isClaimed ? 0 : timer->SecondsLeft();
    label->SetText(left > 0 ? "next reward in " + WaitText(left) : "");
}

int DailyReward::GetDay() {
    return rl::PlayerPrefs::GetInt("GameDay", 1);
}

// The 5 is kDays + 1, so a change of the cycle's length must change it too. Values below 1 are
// stored as they come; Today() turns them into 1 on reading.
void DailyReward::SetDay(int day) {
    rl::PlayerPrefs::SetInt("GameDay", day < 5 ? day : 1);
}

int DailyReward::Today() {
    const int day = GetDay();
    return day >= 1 && day <= kDays ? day : 1;
}

void DailyReward::GainSomethingByTime() {
    if (isLoadedPanel) return;
    isLoadedPanel = true;
    // Locks everything first, entry 0 included, then opens today's entry alone, so no earlier
    // state of the scene can leave two days claimable.
    for (std::size_t i = 0; i < claimButton.size(); ++i) {
        SetPressable(claimButton, i, false);
        Show(shine, i, false);
        Show(todaySymbol, i, false);
        Show(lockButton, i, true);
    }
    const auto d = static_cast<std::size_t>(Today());
    SetPressable(claimButton, d, true);
    Show(shine, d, true);
    Show(todaySymbol, d, true);
    Show(lockButton, d, false);
    rl::GameObject* p = panel.get();
    if (!p) return;
    p->SetActive(true);
    ScalePanel(p, 1);
    if (auto* clip = p->GetComponent<rl::AudioSource>()) clip->Play();
}

bool DailyReward::ClaimedNow() {
    if (isClaimed) return false;
    // Set before the message goes out, so that a call coming back in during the claim finds it
    // already made.
    isClaimed = true;
    // Counts on from the day offered, not from the raw save: day 4 gives 5, which SetDay() stores
    // as 1, and a damaged 9 was offered as 1, so 2 is stored.
    SetDay(Today() + 1);
    gameObject().SendMessage("StartNextTime", true);
    Reschedule();
    if (rl::JFirebaseManager* f = rl::JFirebaseManager::instance.alive())
        f->AnalyticEventClaimReward("daily_reward");
    ScalePanel(panel.get(), 0);
    // Has to follow both isClaimed and "StartNextTime": the label then reads the restarted
    // countdown instead of staying empty.
    ShowNextReward();
    return true;
}

void DailyReward::Reschedule() {
    rl::JNotification* n = rl::JNotification::instance.alive();
    if (!n) return;
    // Written first, so the engagement reminders are scheduled anew from this moment.
    rl::PlayerPrefs::SetInt("IsNotificationSet", 0);
    n->SetNotification(24, 0, 0, kReminderTitle, kReminderBody, rl::JNotification::rewardID);
    n->SetEngagementNotification();
}

void DailyReward::OnClaimReward(int coins) {
    // Coins come only with the claim itself: a second press while the panel shrinks grants nothing.
    if (isClaimed) return;
    PlaySoundEffect("CoinSound");
    ClaimedNow();
    // Paid before the race controller is told, since its OnClaimDailyReward() compares the coins
    // with the upgrade prices.
    GameData::EarnCoins(coins, "daily");
    if (GameManager* gm = GameManager::instance.alive()) gm->OnClaimDailyReward();
}

// A number below 2 unlocks nothing, yet the claim still counts and the day advances.
void DailyReward::OnUnlockCarReward(int CarNo) {
    if (!ClaimedNow()) return;
    // The car is bought for the player, not made current: the garage shows it as theirs.
    if (CarNo >= 2) GameData::UnlockCar(CarNo);
    if (GameManager* gm = GameManager::instance.alive()) gm->UpgradeCurrency();
}

void DailyReward::AnimateToUP() {
    StartCoroutine(ClaimAfter(1));
}

// Grants nothing itself. If a day button was pressed during the wait, ClaimedNow() returns false
// and nothing happens twice.
rl::Routine DailyReward::ClaimAfter(double seconds) {
    co_await rl::WaitForSeconds(seconds);
    ClaimedNow();
}

}  // namespace redline
