#pragma once
// The daily reward: a panel offering one day of a repeating four-day cycle. The countdown on the
// same object (a SubTimer) reports its end by "GainSomethingByTime"; the panel then scales in
// with today's day claimable and the other days locked. A claim grants the day's reward, advances
// the cycle, restarts the countdown ("StartNextTime"), reschedules the reminder and scales the
// panel out. Each day button carries its own reward (coins, or a car). Without a notification
// component in the scene a claim still counts. While the countdown runs, a small label outside the
// panel (on the start screen) tells how long the next reward is away.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace rl {
class Button;
class Text;
}  // namespace rl

namespace redline {

class DailyReward : public rl::Component {
public:
    static constexpr int kDays = 4;

    // The reminder a claim schedules for the next day's reward.
    static constexpr const char* kReminderTitle = "Today Reward!";
    static constexpr const char* kReminderBody = "Today Reward is available Tap to play and claim";

    rl::Ref<rl::GameObject> panel;
    std::vector<rl::Ref<rl::Button>> claimButton;  // by day 1..4; entry 0 never claimable
    std::vector<rl::Ref<rl::GameObject>> lockButton;
    std::vector<rl::Ref<rl::GameObject>> todaySymbol;
    std::vector<rl::Ref<rl::GameObject>> shine;  // each day button's shine effect
    bool isClaimed = false;
    bool isLoadedPanel = false;
    rl::Ref<rl::Text> nextRewardText;  // "next reward in 23:59:59" while the countdown runs

    DailyReward();
    void Update() override;  // the next-reward label, once a second

    // "GameDay": the day that can be claimed next, 1 when missing.
    static int GetDay();
    // Stores `day`, or 1 from 5 on.
    static void SetDay(int day);
    // The day to offer: GetDay(), or day 1 when the save holds a day outside the cycle.
    static int Today();

    void GainSomethingByTime();
    void OnClaimReward(int coins);
    void OnUnlockCarReward(int CarNo);
    void AnimateToUP();

    // "23:59:59": a wait in hours, minutes and seconds.
    static std::string WaitText(double seconds);
    // Sets the next-reward label from the countdown: the wait, or nothing while a claim is open.
    void ShowNextReward();

private:
    // Claims today once per load: true when this call made the claim.
    bool ClaimedNow();
    void Reschedule();
    rl::Routine ClaimAfter(double seconds);
    double nextLabelAt_ = 0;  // real time of the label's next refresh
};

}  // namespace redline
