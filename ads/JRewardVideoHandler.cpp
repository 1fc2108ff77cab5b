/*
 * Receives AppLovin plugin events as text, sorts them by the words they contain, and uses two
 * flags to pass at most one reward per displayed video to JAdController.
 */
#include "ads/JRewardVideoHandler.h"

#include "ads/JAdController.h"
#include "ads/MediationLog.h"
#include "platform/sdk/ads/applovin.h"

namespace rl {

void JRewardVideoHandler::Awake() {
    instance = this;
    sdk::applovin::Plugin::SetReceiver([](const std::string& ev) {
        // The instance is looked up per event; without a live one the event counts as not
        // rewarded.
        JRewardVideoHandler* h = instance.alive();
        return h && h->onAppLovinEventReceived(ev);
    });
}

void JRewardVideoHandler::OnDestroy() {
    sdk::applovin::Plugin::SetReceiver(nullptr);
}

bool JRewardVideoHandler::onAppLovinEventReceived(const std::string& ev) {
    auto has = [&ev](const char* s) { return ev.find(s) != std::string::npos; };
    // Checked first: the info event also contains "REWARDAPPROVED".
    const bool info = has("REWARDAPPROVEDINFO");
    if (!info && (has("LOADEDREWARDED") || has("LOADREWARDEDFAILED") || has("HIDDENREWARDED"))) {
        if (has("HIDDENREWARDED")) isVideoShowing = false;
        return false;
    }
    if (!info && !has("REWARDAPPROVED") && !has("DISPLAYEDREWARDED")) return false;
    // Only a display that follows a hiding reopens the reward. Display, approval, hide, display
    // therefore grants on the first and fourth events.
    if (!info && has("DISPLAYEDREWARDED") && !isVideoShowing) {
        isVideoShowing = true;
        isVideoRewarded = false;
    }
    MediationLog::Current().VideoCallback("Applovin");
    if (isVideoRewarded) return false;
    isVideoRewarded = true;
    JAdController::RewardEarned("Applovin");
    return true;
}

}  // namespace rl
