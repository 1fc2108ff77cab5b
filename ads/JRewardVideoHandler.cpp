#include "ads/JRewardVideoHandler.h"

#include "ads/JAllCalls.h"
#include "platform/sdk/ads/applovin.h"

namespace rl {

void JRewardVideoHandler::Awake() {
    instance = this;
    sdk::applovin::Plugin::SetReceiver([](const std::string& ev) {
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
    if (has("REWARDAPPROVEDINFO")) {
        JAllCalls::CallBackVideo();
        return true;
    }
    if (has("LOADEDREWARDED") || has("LOADREWARDEDFAILED") || has("HIDDENREWARDED")) return false;
    if (has("REWARDAPPROVED") || has("DISPLAYEDREWARDED")) {
        JAllCalls::CallBackVideo();
        return true;
    }
    return false;
}

}  // namespace rl
