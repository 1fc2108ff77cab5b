#include "ads/JFacebookAds.h"

#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/core/log.h"

namespace rl {

using namespace sdk::facebook;

JFacebookAds::JFacebookAds() {
    Method("LoadRewardedVideo", &JFacebookAds::LoadRewardedVideo);
}

void JFacebookAds::InitializeAll() {
    if (isInitialize) return;
    isInitialize = true;
    if (StoredUserAge() <= 13) return;
    AudienceNetwork::Initialize();
    LoadInterstitial();
    LoadRewardedVideo();
}

bool JFacebookAds::MayLoad() const {
    return isInitialize && StoredUserAge() > 13;
}

// ---- interstitial

void JFacebookAds::LoadInterstitial() {
    if (!MayLoad() || isLoadingInt || isLoadedInt || isShowingInt) return;
    isLoadingInt = true;
    Ref<JFacebookAds> self(this);
    interstitialAd = std::make_unique<InterstitialAd>(JAds::facebookInterestitialPlacementId);
    interstitialAd->Register(&gameObject());
    interstitialAd->interstitialAdDidLoad = [self] {
        Debug::Log("Interstitial ad loaded.");
        if (!self) return;
        self->didCloseInt = false;
        self->isLoadingInt = false;
        self->isLoadedInt = true;
    };
    interstitialAd->interstitialAdDidFailWithError = [self](const std::string& error) {
        if (self) self->isLoadingInt = false;
        Debug::Log("Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->interstitialAdDidClose = [self] {
        if (!self) return;
        self->didCloseInt = true;
        self->isShowingInt = false;
        if (self->interstitialAd) self->interstitialAd->Dispose();
    };
    interstitialAd->interstitialAdActivityDestroyed = [self] {
        if (self && !self->didCloseInt) {
            Debug::Log("Interstitial activity destroyed without being closed first.");
            Debug::Log("Game should resume.");
        }
    };
    interstitialAd->LoadAd();
}

bool JFacebookAds::ShowInterstitialAd() {
    isShownedInterstitial = false;
    if (isLoadedInt) {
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
        if (!self) return;
        self->isLoading = false;
        self->isLoaded = true;
        self->didClose = false;
    };
    rewardedVideoAd->rewardedVideoAdDidFailWithError = [self](const std::string& error) {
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
        JFacebookAds* f = self.alive();
        // One reward (and one reload) per shown video, however often the SDK reports it complete.
        if (!f || !std::exchange(f->isRewardDue, false)) return;
        JAdController::RewardEarned();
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
        if (!self) return;
        self->didClose = true;
        self->isShowingRewarded = false;
        if (self->rewardedVideoAd) self->rewardedVideoAd->Dispose();
    };
    rewardedVideoAd->rewardedVideoAdActivityDestroyed = [self] {
        if (self && !self->didClose) {
            Debug::Log("Rewarded video activity destroyed without being closed first.");
            Debug::Log("Game should resume. User should not get a reward.");
        }
    };
    rewardedVideoAd->LoadAd();
}

bool JFacebookAds::ShowRewardedVideo() {
    isShownedRewarded = false;
    if (isLoaded) {
        isLoaded = false;
        if (rewardedVideoAd && rewardedVideoAd->IsValid() && rewardedVideoAd->Show()) {
            isShownedRewarded = true;
            isRewardDue = true;
            isShowingRewarded = true;
            return true;
        }
    }
    LoadRewardedVideo();
    return isShownedRewarded;
}

void JFacebookAds::OnDestroy() {
    if (rewardedVideoAd) rewardedVideoAd->Dispose();
    Debug::Log("RewardedVideoAdTest was destroyed!");
}

}  // namespace rl
