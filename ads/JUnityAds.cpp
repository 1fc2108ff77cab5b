#include "ads/JUnityAds.h"

#include <memory>
#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/sdk/ads/unity.h"
#include "platform/store/store.h"

namespace rl {

using sdk::unity::Advertisement;
using sdk::unity::ShowResult;

void JUnityAds::Initialize() {
    if (isInitialized) return;
    // The show operations initialise on demand; that must not get round the player's consent, and
    // an attempt stopped for want of it must not use up the run's one attempt.
    if (PlayerPrefs::GetInt("IsAccepted") <= 0) return;
    // Attempted once per run, even when it stops at the next test.
    isInitialized = true;
    if (!JAdController::shouldEnableAds) return;
    gameId = StoredUserAge() <= 13 ? JAds::unityAndroidIdKids : JAds::unityAndroidId;
    if (Advertisement::IsSupported()) Advertisement::Initialize(gameId, false);
}

bool JUnityAds::ShowPlacement(const char* placement) {
    if (!isInitialized) {
        Initialize();
        return false;
    }
    // The SDK refuses a show while another full-screen ad has the screen.
    return Advertisement::IsReady(placement) && Advertisement::Show(placement);
}

bool JUnityAds::ShowInterstitialAd() {
    return ShowPlacement("display");
}

bool JUnityAds::ShowSkipVideoAd() {
    return ShowPlacement("video");
}

bool JUnityAds::ShowRewardedVideo() {
    if (!isInitialized) Initialize();
    // The placement that is shown must be the one that is ready: the SDK loads each on its own.
    if (!Advertisement::IsReady(zoneId)) return false;
    // One reward per shown video, however often the SDK reports it finished.
    auto due = std::make_shared<bool>(true);
    return Advertisement::Show(zoneId, {.resultCallback = [due](ShowResult result) {
                                   if (result == ShowResult::Finished && std::exchange(*due, false))
                                       JAdController::RewardEarned();
                               }});
}

}  // namespace rl
