#include "ads/JGoogleAds.h"

#include <exception>
#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/core/log.h"

namespace rl {

using namespace sdk::google;

AdRequest JGoogleAds::Request() {
    return AdRequest{.tagForChildDirectedTreatment = StoredUserAge() <= 13};
}

void JGoogleAds::InitializeAll() {
    appId = JAds::googleAndroidAppId;
    MobileAds::Initialize(appId);
    isInitialized = true;
    interstitialUnityId = JAds::googleAndroidInterestitialId;
    rewardedUnitId = JAds::googleAndroidRewardedVideoId;
    LoadInterstitial();
    LoadRewardedVideo();
    if (isBannerWanted && !bannerView) ShowBanner();
}

// ---- interstitial and skippable video: one object per load, destroyed when closed

void JGoogleAds::LoadInterstitial() {
    Ref<JGoogleAds> self(this);
    interstitial = std::make_unique<InterstitialAd>(JAds::googleAndroidInterestitialId);
    interstitial->onLoaded = [self] {
        if (self) self->isInterstitialAdLoading = false;
    };
    interstitial->onFailedToLoad = [self](const std::string&) {
        if (self) self->isInterstitialAdLoading = false;
    };
    interstitial->onClosed = [self] {
        if (!self) return;
        if (self->interstitial) self->interstitial->Destroy();
        self->isInterstitialAdLoading = false;
    };
    interstitial->LoadAd(Request());
    isInterstitialAdLoading = true;
}

// The SDK refuses a show while another full-screen ad has the screen; the ad then stays loaded for
// the next request.
bool JGoogleAds::ShowInterstitialAd() {
    if (!isInitialized) return false;
    if (interstitial && interstitial->IsLoaded()) return interstitial->Show();
    if (!isInterstitialAdLoading) LoadInterstitial();
    return false;
}

void JGoogleAds::LoadSkipVideo() {
    Ref<JGoogleAds> self(this);
    interstitialSkipVideo = std::make_unique<InterstitialAd>(JAds::googleAndroidvideoId, "skip");
    interstitialSkipVideo->onLoaded = [self] {
        if (self) self->isSkipVideoAdLoading = false;
    };
    interstitialSkipVideo->onFailedToLoad = [self](const std::string&) {
        if (self) self->isSkipVideoAdLoading = false;
    };
    interstitialSkipVideo->onClosed = [self] {
        if (!self) return;
        if (self->interstitialSkipVideo) self->interstitialSkipVideo->Destroy();
        self->isSkipVideoAdLoading = false;
    };
    interstitialSkipVideo->LoadAd(Request());
    isSkipVideoAdLoading = true;
}

bool JGoogleAds::ShowSkipVideo() {
    if (!isInitialized) return false;
    if (interstitialSkipVideo && interstitialSkipVideo->IsLoaded()) return interstitialSkipVideo->Show();
    if (!isSkipVideoAdLoading) LoadSkipVideo();
    return false;
}

// ---- rewarded video: the SDK's one shared object

void JGoogleAds::LoadRewardedVideo() {
    rewardBasedVideo = &RewardBasedVideoAd::Instance();
    // Handlers go on once per run: a second set would grant every reward twice.
    if (!rewardBasedVideo->onRewarded) {
        auto adapter = [] { return JGoogleAds::instance.alive(); };
        rewardBasedVideo->onLoaded = [adapter] {
            if (JGoogleAds* g = adapter()) g->isRewardedVideoLoading = false;
            Debug::Log("HandleRewardBasedVideoLoaded event received");
        };
        rewardBasedVideo->onFailedToLoad = [adapter](const std::string& message) {
            if (JGoogleAds* g = adapter()) g->isRewardedVideoLoading = false;
            Debug::Log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
        };
        rewardBasedVideo->onOpening = [] { Debug::Log("HandleRewardBasedVideoOpened event received"); };
        rewardBasedVideo->onStarted = [] { Debug::Log("HandleRewardBasedVideoStarted event received"); };
        rewardBasedVideo->onClosed = [] { Debug::Log("HandleRewardBasedVideoClosed event received"); };
        rewardBasedVideo->onLeavingApplication = [] {
            Debug::Log("HandleRewardBasedVideoLeftApplication event received");
        };
        // One reward per shown video, however often the SDK reports it.
        rewardBasedVideo->onRewarded = [adapter] {
            JGoogleAds* g = adapter();
            if (g && std::exchange(g->isRewardDue, false)) JAdController::RewardEarned();
        };
    }
    rewardedUnitId = JAds::googleAndroidRewardedVideoId;
    rewardBasedVideo->LoadAd(Request(), rewardedUnitId);
    isRewardedVideoLoading = true;
}

bool JGoogleAds::ShowRewardedVideo() {
    if (!isInitialized) return false;
    try {
        RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
        if (video.IsLoaded()) {
            if (!video.Show()) return false;
            isRewardDue = true;
            return true;
        }
        if (!isRewardedVideoLoading) LoadRewardedVideo();
    } catch (const std::exception&) {
        // An SDK failure here only means no video this time.
    }
    return false;
}

// ---- banner: made at its first showing, never destroyed

void JGoogleAds::ShowBanner() {
    if (!isInitialized) {
        isBannerWanted = true;
        return;
    }
    if (bannerView) {
        bannerView->Show();
        return;
    }
    bannerId = JAds::googleAndroidBannerId;
    bannerView = std::make_unique<BannerView>(bannerId, AdSize::Banner(), AdPosition::Top);
    bannerView->onLoaded = [] { Debug::Log("HandleAdLoaded event received"); };
    bannerView->onFailedToLoad = [](const std::string& message) {
        Debug::Log("HandleFailedToReceiveAd event received with message: " + message);
    };
    bannerView->onOpening = [] { Debug::Log("HandleAdOpened event received"); };
    bannerView->onClosed = [] { Debug::Log("HandleAdClosed event received"); };
    bannerView->onLeavingApplication = [] { Debug::Log("HandleAdLeavingApplication event received"); };
    bannerView->LoadAd(Request());
}

void JGoogleAds::HideBanner() {
    isBannerWanted = false;
    if (bannerView) bannerView->Hide();
}

}  // namespace rl
