#include "ads/JUnityAds.h"

#include <memory>
#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/core/time.h"
#include "platform/sdk/ads/unity.h"
#include "platform/store/store.h"

namespace rl {

using sdk::unity::Advertisement;
using sdk::unity::ShowResult;

namespace {
constexpr const char* kNetwork = "Unity";

// The kind the debugger files a placement's loads under.
const char* KindOf(const std::string& placement) {
    if (placement == "display") return "interstitial";
    if (placement == "video") return "skip";
    return "rewarded";
}

const char* PlacementOf(JAdController::AdKind kind, const std::string& zoneId) {
    switch (kind) {
        case JAdController::AdKind::Interstitial:
            return "display";
        case JAdController::AdKind::SkipVideo:
            return "video";
        case JAdController::AdKind::RewardedVideo:
            break;
    }
    return zoneId.c_str();
}
}  // namespace

void JUnityAds::Initialize() {
    if (isInitialized) return;
    // The show operations initialise on demand; that must not get round the player's consent, and
    // an attempt stopped for want of it must not use up the run's one attempt.
    if (PlayerPrefs::GetInt("IsAccepted") <= 0) return;
    // Attempted once per run, even when it stops at the next test.
    isInitialized = true;
    initAt = Time::time();
    if (!JAdController::shouldEnableAds) {
        failure = "ads are not enabled on this device";
        return;
    }
    gameId = StoredUserAge() <= 13 ? JAds::unityAndroidIdKids : JAds::unityAndroidId;
    if (!Advertisement::IsSupported()) {
        failure = "the SDK does not support this device";
        return;
    }
    // The SDK loads its placements itself and says so.
    Advertisement::SetListener(
        {.onLoadStarted =
             [](const std::string& p) { MediationLog::Current().LoadStarted(kNetwork, KindOf(p)); },
         .onReady =
             [](const std::string& p) { MediationLog::Current().LoadEnded(kNetwork, KindOf(p), true, {}); },
         .onFailed =
             [](const std::string& p, const std::string& message) {
                 MediationLog::Current().LoadEnded(kNetwork, KindOf(p), false, message);
             },
         .onClosed =
             [](const std::string& p, bool watched) {
                 if (std::string_view(KindOf(p)) == "rewarded")
                     MediationLog::Current().VideoClosed(kNetwork, watched ? "finished" : "skipped");
             }});
    const double asked = Time::realtimeSinceStartup();
    Advertisement::Initialize(gameId, false);
    if (Advertisement::IsInitialized()) initLatency = Time::realtimeSinceStartup() - asked;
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
    // Reports of a show that did not happen (Failed at once) belong to no video.
    auto shown = std::make_shared<bool>(false);
    const bool ok = Advertisement::Show(zoneId, {.resultCallback = [due, shown](ShowResult result) {
                                            if (!*shown || result != ShowResult::Finished) return;
                                            MediationLog::Current().VideoCallback(kNetwork);
                                            if (std::exchange(*due, false))
                                                JAdController::RewardEarned(kNetwork);
                                        }});
    if (ok) {
        *shown = true;
        MediationLog::Current().VideoShown(kNetwork);
    }
    return ok;
}

bool JUnityAds::IsReady(JAdController::AdKind kind) const {
    return isInitialized && Advertisement::IsReady(PlacementOf(kind, zoneId));
}

AdNetworkStatus JUnityAds::Status() const {
    AdNetworkStatus s;
    s.network = kNetwork;
    s.adapterVersion = kAdapterVersion;
    s.sdkVersion = Advertisement::Version();
    s.initAt = initAt;
    s.initLatency = initLatency;
    if (!isInitialized) {
        s.state = SdkState::WaitingForConsent;
        s.detail = "not started: the networks start once the player has consented";
    } else if (!failure.empty()) {
        s.state = SdkState::Failed;
        s.detail = failure;
    } else {
        s.state = Advertisement::IsInitialized() ? SdkState::Ready : SdkState::Initialising;
    }
    using K = JAdController::AdKind;
    for (auto [kind, k] : {std::pair{"interstitial", K::Interstitial},
                           {"skip", K::SkipVideo},
                           {"rewarded", K::RewardedVideo}}) {
        AdKindStatus loads = MediationLog::Current().Loads(kNetwork, kind);
        loads.loaded = IsReady(k);
        s.kinds.push_back(std::move(loads));
    }
    return s;
}

}  // namespace rl
