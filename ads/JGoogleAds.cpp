/*
 * Asks the Google ads SDK for four ad formats and reports each load, and each rewarded video, to
 * the mediation log. InitializeAll opens the gate that every show method tests, then starts the
 * first loads. From there a show attempt drives the work: a loaded ad is shown, otherwise a load
 * is begun unless one is pending, and the caller gets false. SDK callbacks clear the loading
 * flags, which lets the next attempt load again. A reward passes from the SDK callback through
 * isRewardDue to JAdController.
 */
#include "ads/JGoogleAds.h"

#include <exception>
#include <utility>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/UserAge.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rl {

using namespace sdk::google;

namespace {
constexpr const char* kNetwork = "Google";
// Looked up at each use, so long-lived SDK callbacks hold no reference to a log.
MediationLog& Log() {
    return MediationLog::Current();
}
}  // namespace

// The stored age is read for every request. The limit is inclusive: 13 gives a tagged request, 14
// an untagged one.
AdRequest JGoogleAds::Request() {
    return AdRequest{.tagForChildDirectedTreatment = StoredUserAge() <= 13};
}

// The skippable video is not loaded here; its first load waits for the first ShowSkipVideo.
void JGoogleAds::InitializeAll() {
    appId = JAds::googleAndroidAppId;
    const double asked = Time::realtimeSinceStartup();
    // A repeated call keeps the first start time, since -1 marks a time not yet set.
    if (initAt < 0) initAt = Time::time();
    MobileAds::Initialize(appId);
    // The latency is taken only if the SDK is ready when Initialize returns; otherwise it stays at
    // -1.
    if (initLatency < 0 && MobileAds::IsInitialized()) initLatency = Time::realtimeSinceStartup() - asked;
    // Must precede the ShowBanner call below, which would otherwise only note the wish again and
    // make no banner.
    isInitialized = true;
    interstitialUnityId = JAds::googleAndroidInterestitialId;
    rewardedUnitId = JAds::googleAndroidRewardedVideoId;
    LoadInterstitial();
    LoadRewardedVideo();
    // Makes good a ShowBanner that came too early. An existing banner is left as it is, so a
    // second initialisation does not bring back a hidden one.
    if (isBannerWanted && !bannerView) ShowBanner();
}

// ---- interstitial and skippable video: one object per load, destroyed when closed

void JGoogleAds::LoadInterstitial() {
    // The callbacks hold this reference and test it before touching the component, which may be
    // gone when the SDK reports. The log entry is written either way.
    Ref<JGoogleAds> self(this);
    // Assigning here deletes the previous ad object, so callers first check that no load is
    // pending.
    interstitial = std::make_unique<InterstitialAd>(JAds::googleAndroidInterestitialId);
    interstitial->onLoaded = [self] {
        if (self) self->isInterstitialAdLoading = false;
        Log().LoadEnded(kNetwork, "interstitial", true, {});
    };
    // A failure starts no retry; clearing the flag leaves that to the next show attempt.
    interstitial->onFailedToLoad = [self](const std::string& message) {
        if (self) self->isInterstitialAdLoading = false;
        Log().LoadEnded(kNetwork, "interstitial", false, message);
    };
    // The SDK ad is destroyed but the wrapper object stays until the next load replaces it.
    // Closing starts no load.
    interstitial->onClosed = [self] {
        if (!self) return;
        if (self->interstitial) self->interstitial->Destroy();
        self->isInterstitialAdLoading = false;
    };
    // Logged before LoadAd so that the start time exists when the result comes in, because the log
    // measures latency from it.
    Log().LoadStarted(kNetwork, "interstitial");
    interstitial->LoadAd(Request());
    isInterstitialAdLoading = true;
}

// The SDK refuses a show while another full-screen ad has the screen; the ad then stays loaded for
// the next request.
bool JGoogleAds::ShowInterstitialAd() {
    if (!isInitialized) return false;
    if (interstitial && interstitial->IsLoaded()) return interstitial->Show();
    // A second load during a pending one would replace the object that is still waiting for its
    // result.
    if (!isInterstitialAdLoading) LoadInterstitial();
    // False even when a load has just begun: that ad serves a later request.
    return false;
}

// Works as LoadInterstitial does, but with its own object, flag and log kind, so the two can load
// independently.
void JGoogleAds::LoadSkipVideo() {
    Ref<JGoogleAds> self(this);
    interstitialSkipVideo = std::make_unique<InterstitialAd>(JAds::googleAndroidvideoId, "skip");
    interstitialSkipVideo->onLoaded = [self] {
        if (self) self->isSkipVideoAdLoading = false;
        Log().LoadEnded(kNetwork, "skip", true, {});
    };
    interstitialSkipVideo->onFailedToLoad = [self](const std::string& message) {
        if (self) self->isSkipVideoAdLoading = false;
        Log().LoadEnded(kNetwork, "skip", false, message);
    };
    interstitialSkipVideo->onClosed = [self] {
        if (!self) return;
        if (self->interstitialSkipVideo) self->interstitialSkipVideo->Destroy();
        self->isSkipVideoAdLoading = false;
    };
    Log().LoadStarted(kNetwork, "skip");
    interstitialSkipVideo->LoadAd(Request());
    isSkipVideoAdLoading = true;
}

bool JGoogleAds::ShowSkipVideo() {
    if (!isInitialized) return false;
    if (interstitialSkipVideo && interstitialSkipVideo->IsLoaded()) return interstitialSkipVideo->Show();
    // The first call after initialisation always ends up here, as nothing has loaded this unit
    // before.
    if (!isSkipVideoAdLoading) LoadSkipVideo();
    return false;
}

// ---- rewarded video: the SDK's one shared object

void JGoogleAds::LoadRewardedVideo() {
    // A borrowed pointer: the SDK owns the object, so it is never deleted here.
    rewardBasedVideo = &RewardBasedVideoAd::Instance();
    // Handlers go on once per run: a second set would grant every reward twice.
    if (!rewardBasedVideo->onRewarded) {
        // The handlers sit on a shared object that can outlive this component. They therefore look
        // up the current instance at each event instead of capturing this one.
        auto adapter = [] { return JGoogleAds::instance.alive(); };
        rewardBasedVideo->onLoaded = [adapter] {
            if (JGoogleAds* g = adapter()) g->isRewardedVideoLoading = false;
            Log().LoadEnded(kNetwork, "rewarded", true, {});
            Debug::Log("HandleRewardBasedVideoLoaded event received");
        };
        rewardBasedVideo->onFailedToLoad = [adapter](const std::string& message) {
            if (JGoogleAds* g = adapter()) g->isRewardedVideoLoading = false;
            Log().LoadEnded(kNetwork, "rewarded", false, message);
            Debug::Log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
        };
        rewardBasedVideo->onOpening = [] { Debug::Log("HandleRewardBasedVideoOpened event received"); };
        rewardBasedVideo->onStarted = [] { Debug::Log("HandleRewardBasedVideoStarted event received"); };
        // isRewardDue is left alone, so a reward reported after the close is still granted.
        rewardBasedVideo->onClosed = [] {
            Log().VideoClosed(kNetwork);
            Debug::Log("HandleRewardBasedVideoClosed event received");
        };
        rewardBasedVideo->onLeavingApplication = [] {
            Debug::Log("HandleRewardBasedVideoLeftApplication event received");
        };
        // One reward per shown video, however often the SDK reports it.
        rewardBasedVideo->onRewarded = [adapter] {
            // Every report is counted, including those that grant nothing, so the log can show
            // repeats.
            Log().VideoCallback(kNetwork);
            JGoogleAds* g = adapter();
            // The flag is read and cleared in one step. With two reports for one video, the first
            // finds true and grants, the second finds false; the log then holds two callbacks and
            // one grant attempt from here.
            if (g && std::exchange(g->isRewardDue, false)) JAdController::RewardEarned(kNetwork);
        };
    }
    rewardedUnitId = JAds::googleAndroidRewardedVideoId;
    Log().LoadStarted(kNetwork, "rewarded");
    rewardBasedVideo->LoadAd(Request(), rewardedUnitId);
    isRewardedVideoLoading = true;
}

bool JGoogleAds::ShowRewardedVideo() {
    if (!isInitialized) return false;
    try {
        RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
        if (video.IsLoaded()) {
            // A refused show must not make a reward due, so the flag is set only once Show has
            // succeeded.
            if (!video.Show()) return false;
            isRewardDue = true;
            Log().VideoShown(kNetwork);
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
    // An existing banner is only made visible again; no second object or load is needed.
    if (bannerView) {
        bannerView->Show();
        return;
    }
    bannerId = JAds::googleAndroidBannerId;
    bannerView = std::make_unique<BannerView>(bannerId, AdSize::Banner(), AdPosition::Top);
    bannerView->onLoaded = [] {
        Log().LoadEnded(kNetwork, "banner", true, {});
        Debug::Log("HandleAdLoaded event received");
    };
    bannerView->onFailedToLoad = [](const std::string& message) {
        Log().LoadEnded(kNetwork, "banner", false, message);
        Debug::Log("HandleFailedToReceiveAd event received with message: " + message);
    };
    bannerView->onOpening = [] { Debug::Log("HandleAdOpened event received"); };
    bannerView->onClosed = [] { Debug::Log("HandleAdClosed event received"); };
    bannerView->onLeavingApplication = [] { Debug::Log("HandleAdLeavingApplication event received"); };
    Log().LoadStarted(kNetwork, "banner");
    bannerView->LoadAd(Request());
}

void JGoogleAds::HideBanner() {
    // Cancels a wish noted before initialisation, so InitializeAll will not make the banner after
    // all.
    isBannerWanted = false;
    if (bannerView) bannerView->Hide();
}

// ---- what the debugger shows

bool JGoogleAds::IsReady(JAdController::AdKind kind) const {
    if (!isInitialized) return false;
    switch (kind) {
        case JAdController::AdKind::Interstitial:
            return interstitial && interstitial->IsLoaded();
        case JAdController::AdKind::SkipVideo:
            return interstitialSkipVideo && interstitialSkipVideo->IsLoaded();
        case JAdController::AdKind::RewardedVideo:
            break;
    }
    // Reached for the rewarded kind. The pointer is null until the first LoadRewardedVideo, hence
    // the test.
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

AdNetworkStatus JGoogleAds::Status() const {
    AdNetworkStatus s;
    s.network = kNetwork;
    s.adapterVersion = kAdapterVersion;
    s.sdkVersion = MobileAds::Version();
    s.initAt = initAt;
    s.initLatency = initLatency;
    if (!isInitialized) {
        s.state = SdkState::WaitingForConsent;
        s.detail = "not started: the networks start once the player has consented";
    } else {
        s.state = MobileAds::IsInitialized() ? SdkState::Ready : SdkState::Initialising;
    }
    using K = JAdController::AdKind;
    for (auto [kind, k] : {std::pair{"interstitial", K::Interstitial},
                           {"skip", K::SkipVideo},
                           {"rewarded", K::RewardedVideo}}) {
        AdKindStatus loads = Log().Loads(kNetwork, kind);
        // The log supplies the history, but whether an ad is available now is asked of the SDK
        // object, since a loaded ad may have been used up since.
        loads.loaded = IsReady(k);
        s.kinds.push_back(std::move(loads));
    }
    // The banner has no AdKind for IsReady to test, so its loaded state is inferred from the last
    // logged result.
    AdKindStatus banner = Log().Loads(kNetwork, "banner");
    banner.loaded = banner.last == "loaded";
    s.kinds.push_back(std::move(banner));
    return s;
}

}  // namespace rl
