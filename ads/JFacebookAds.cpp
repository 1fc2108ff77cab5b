/*
 * Loads and shows one interstitial and one rewarded video at a time through the Facebook SDK.
 * InitializeAll starts the SDK and asks for the first ad of both kinds; after that, flags for
 * loading, loaded and showing decide whether another load may begin, and the SDK's callbacks move
 * them on. A show call uses up the loaded ad, or asks for a new one when it cannot show. A
 * completed video passes its reward to JAdController and schedules the next load.
 */
#include "ads/JFacebookAds.h"

#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rl {

using namespace sdk::facebook;

namespace {
constexpr const char* kNetwork = "Facebook";
MediationLog& Log() {
    return MediationLog::Current();
}
}  // namespace

JFacebookAds::JFacebookAds() {
    // The completion callback schedules the reload with Invoke under this same name, so the two
    // strings must stay equal.
    Method("LoadRewardedVideo", &JFacebookAds::LoadRewardedVideo);
}

void JFacebookAds::InitializeAll() {
    if (isInitialize) return;
    isInitialize = true;
    initAt = Time::time();
    // The flag and the time are set before this test, so for a stored age of 13 Status reports a
    // failed start and not a wait for consent; 14 goes on to start the SDK.
    if (StoredUserAge() <= 13) return;
    const double asked = Time::realtimeSinceStartup();
    AudienceNetwork::Initialize();
    // The latency is taken only when the SDK already reports itself initialised as the call
    // returns; otherwise initLatency keeps its earlier value.
    if (AudienceNetwork::IsInitialized()) initLatency = Time::realtimeSinceStartup() - asked;
    LoadInterstitial();
    LoadRewardedVideo();
}

// The age is read again for every load, so a changed age counts from the next one.
bool JFacebookAds::MayLoad() const {
    return isInitialize && StoredUserAge() > 13;
}

// ---- interstitial

void JFacebookAds::LoadInterstitial() {
    // Making a new ad object destroys the one held, so a load is refused while that one is
    // loading, waiting to be shown or on screen.
    if (!MayLoad() || isLoadingInt || isLoadedInt || isShowingInt) return;
    isLoadingInt = true;
    // The callbacks may run after this component has gone, so they hold a Ref and test it before
    // touching any field.
    Ref<JFacebookAds> self(this);
    interstitialAd = std::make_unique<InterstitialAd>(JAds::facebookInterestitialPlacementId);
    interstitialAd->Register(&gameObject());
    interstitialAd->interstitialAdDidLoad = [self] {
        Debug::Log("Interstitial ad loaded.");
        // Logged before the test of self, so the result of the load is recorded even when the
        // component no longer exists.
        Log().LoadEnded(kNetwork, "interstitial", true, {});
        if (!self) return;
        self->didCloseInt = false;
        self->isLoadingInt = false;
        self->isLoadedInt = true;
    };
    interstitialAd->interstitialAdDidFailWithError = [self](const std::string& error) {
        if (self) self->isLoadingInt = false;
        Log().LoadEnded(kNetwork, "interstitial", false, error);
        Debug::Log("Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->interstitialAdDidClose = [self] {
        if (!self) return;
        self->didCloseInt = true;
        self->isShowingInt = false;
        // Dispose releases the ad, but the object itself stays held until the next load replaces
        // it.
        if (self->interstitialAd) self->interstitialAd->Dispose();
    };
    interstitialAd->interstitialAdActivityDestroyed = [self] {
        if (self && !self->didCloseInt) {
            Debug::Log("Interstitial activity destroyed without being closed first.");
            Debug::Log("Game should resume.");
        }
    };
    Log().LoadStarted(kNetwork, "interstitial");
    interstitialAd->LoadAd();
}

bool JFacebookAds::ShowInterstitialAd() {
    isShownedInterstitial = false;
    if (isLoadedInt) {
        // Cleared before the attempt: if the ad proves invalid or does not show, LoadInterstitial
        // below would refuse to run with this flag still set. The call then returns false, and the
        // new ad serves a later request.
        isLoadedInt = false;
        if (interstitialAd && interstitialAd->IsValid() && interstitialAd->Show()) {
            isShownedInterstitial = true;
            isShowingInt = true;
            return true;
        }
    }
    LoadInterstitial();
    return isShownedInterstitial;
}

// ---- rewarded video

void JFacebookAds::LoadRewardedVideo() {
    if (!MayLoad() || isLoading || isLoaded || isShowingRewarded) return;
    isLoading = true;
    Ref<JFacebookAds> self(this);
    rewardedVideoAd = std::make_unique<RewardedVideoAd>(JAds::facebookRewardPlacementId);
    rewardedVideoAd->Register(&gameObject());
    rewardedVideoAd->rewardedVideoAdDidLoad = [self] {
        Debug::Log("RewardedVideo ad loaded.");
        Log().LoadEnded(kNetwork, "rewarded", true, {});
        if (!self) return;
        self->isLoading = false;
        self->isLoaded = true;
        self->didClose = false;
    };
    rewardedVideoAd->rewardedVideoAdDidFailWithError = [self](const std::string& error) {
        Log().LoadEnded(kNetwork, "rewarded", false, error);
        if (self) {
            self->isLoading = false;
            self->isLoaded = false;
        }
        Debug::Log("RewardedVideo ad failed to load with error: " + error);
    };
    rewardedVideoAd->rewardedVideoAdWillLogImpression = [] {
        Debug::Log("RewardedVideo ad logged impression.");
    };
    rewardedVideoAd->rewardedVideoAdDidClick = [] { Debug::Log("RewardedVideo ad clicked."); };
    rewardedVideoAd->rewardedVideoAdComplete = [self] {
        Debug::Log("Rewarded Ad completed.");
        Log().VideoCallback(kNetwork);
        JFacebookAds* f = self.alive();
        // One reward (and one reload) per shown video, however often the SDK reports it complete.
        if (!f || !std::exchange(f->isRewardDue, false)) return;
        JAdController::RewardEarned(kNetwork);
        // The reward runs the game's own code, which may have removed this component, so it is
        // looked up again. The delay gives the player time to close the video: a reload that comes
        // while isShowingRewarded is still set does nothing, and the next ShowRewardedVideo asks
        // again.
        if (JFacebookAds* again = self.alive()) again->Invoke("LoadRewardedVideo", 2);
    };
    rewardedVideoAd->rewardedVideoAdDidSucceed = [] { Debug::Log("Rewarded video ad validated by server"); };
    rewardedVideoAd->rewardedVideoAdDidFail = [self] {
        if (self) {
            self->isLoaded = false;
            self->isLoading = false;
        }
        Debug::Log("Rewarded video ad not validated, or no response from server");
    };
    rewardedVideoAd->rewardedVideoAdDidClose = [self] {
        Debug::Log("Rewarded video ad did close.");
        Log().VideoClosed(kNetwork);
        if (!self) return;
        self->didClose = true;
        // From here LoadRewardedVideo is let through again; closing does not itself start a load.
        self->isShowingRewarded = false;
        if (self->rewardedVideoAd) self->rewardedVideoAd->Dispose();
    };
    rewardedVideoAd->rewardedVideoAdActivityDestroyed = [self] {
        if (self && !self->didClose) {
            Debug::Log("Rewarded video activity destroyed without being closed first.");
            Debug::Log("Game should resume. User should not get a reward.");
        }
    };
    Log().LoadStarted(kNetwork, "rewarded");
    rewardedVideoAd->LoadAd();
}

bool JFacebookAds::ShowRewardedVideo() {
    isShownedRewarded = false;
    if (isLoaded) {
        isLoaded = false;
        if (rewardedVideoAd && rewardedVideoAd->IsValid() && rewardedVideoAd->Show()) {
            isShownedRewarded = true;
            // Arms one reward for this video; the completion callback swaps it to false, so a
            // second report finds nothing due.
            isRewardDue = true;
            isShowingRewarded = true;
            Log().VideoShown(kNetwork);
            return true;
        }
    }
    LoadRewardedVideo();
    return isShownedRewarded;
}

// Makes the same tests as the show methods but starts no load and changes no flag. The SDK's Show
// can still fail after a true answer.
bool JFacebookAds::IsReady(JAdController::AdKind kind) const {
    // The network has no skippable video: its interstitial stands in.
    if (kind == JAdController::AdKind::RewardedVideo)
        return isLoaded && rewardedVideoAd && rewardedVideoAd->IsValid();
    return isLoadedInt && interstitialAd && interstitialAd->IsValid();
}

AdNetworkStatus JFacebookAds::Status() const {
    AdNetworkStatus s;
    s.network = kNetwork;
    s.adapterVersion = kAdapterVersion;
    s.sdkVersion = AudienceNetwork::Version();
    s.initAt = initAt;
    s.initLatency = initLatency;
    // Tested before the age, so a young player whose networks have not been started is still
    // reported as waiting for consent.
    if (!isInitialize) {
        s.state = SdkState::WaitingForConsent;
        s.detail = "not started: the networks start once the player has consented";
    } else if (StoredUserAge() <= 13) {
        s.state = SdkState::Failed;
        s.detail = "not started for players aged 13 or less";
    } else {
        s.state = AudienceNetwork::IsInitialized() ? SdkState::Ready : SdkState::Initialising;
    }
    for (auto [kind, k] : {std::pair{"interstitial", JAdController::AdKind::Interstitial},
                           {"rewarded", JAdController::AdKind::RewardedVideo}}) {
        AdKindStatus loads = Log().Loads(kNetwork, kind);
        // The log supplies the record of loads, while the loaded mark is overwritten with what
        // could be shown at this moment.
        loads.loaded = IsReady(k);
        s.kinds.push_back(std::move(loads));
    }
    return s;
}

void JFacebookAds::OnDestroy() {
    if (rewardedVideoAd) rewardedVideoAd->Dispose();
    Debug::Log("RewardedVideoAdTest was destroyed!");
}

}  // namespace rl
