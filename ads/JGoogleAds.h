#pragma once
// The "Google" network adapter: banner, interstitial, a second interstitial unit used as skippable
// video, and the rewarded video. Loads are driven by show attempts; a completed rewarded video is
// handed to the facade, once per shown video. Requests for players aged 13 or less are tagged
// child-directed. Nothing is made, loaded or shown before InitializeAll (the networks are initialised
// only after the player's consent); a banner asked for before then is made at initialisation.
#include <memory>
#include <string>

#include "ads/JAdController.h"
#include "ads/MediationLog.h"
#include "platform/core/component.h"
#include "platform/sdk/ads/google.h"

namespace rl {

class JGoogleAds : public Component {
public:
    static inline Ref<JGoogleAds> instance;
    std::string appId;
    std::unique_ptr<sdk::google::BannerView> bannerView;
    std::string bannerId;
    std::string interstitialUnityId;
    std::string rewardedUnitId;
    bool isInterstitialAdLoading = false;
    std::unique_ptr<sdk::google::InterstitialAd> interstitial;
    sdk::google::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    bool isRewardedVideoLoading = false;
    std::unique_ptr<sdk::google::InterstitialAd> interstitialSkipVideo;
    bool isSkipVideoAdLoading = false;
    bool isInitialized = false;   // InitializeAll has run
    bool isBannerWanted = false;  // ShowBanner came before the initialisation, and no HideBanner since
    bool isRewardDue = false;     // a shown rewarded video has not granted its reward yet
    double initAt = -1;           // game clock of InitializeAll
    double initLatency = -1;      // real seconds until the SDK was ready

    static constexpr const char* kAdapterVersion = "1.0";

    void Awake() override { instance = this; }

    void InitializeAll();
    bool ShowInterstitialAd();
    bool ShowSkipVideo();
    bool ShowRewardedVideo();
    void ShowBanner();
    void HideBanner();
    void CreateBanner() {}  // the banner is made at its first showing

    // Whether an ad of the kind is loaded and would be shown now (the screen permitting).
    bool IsReady(JAdController::AdKind kind) const;
    // The SDK's state and every kind's loads.
    AdNetworkStatus Status() const;

private:
    static sdk::google::AdRequest Request();
    void LoadInterstitial();
    void LoadSkipVideo();
    void LoadRewardedVideo();
};

}  // namespace rl
