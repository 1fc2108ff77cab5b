#pragma once
// The "Facebook" network adapter: interstitial and rewarded video. Each kind cycles not loaded ->
// loading -> loaded -> (shown) not loaded; the next load is asked for by the next show attempt, and
// after an earned rewarded video 2 s later. Nothing at all happens for players aged 13 or less.
#include <memory>

#include "ads/JAdController.h"
#include "ads/MediationLog.h"
#include "platform/core/component.h"
#include "platform/sdk/ads/facebook.h"

namespace rl {

class JFacebookAds : public Component {
public:
    JFacebookAds();

    static inline Ref<JFacebookAds> instance;
    std::unique_ptr<sdk::facebook::RewardedVideoAd> rewardedVideoAd;
    bool isLoaded = false;
    bool didClose = false;
    bool isInitialize = false;
    bool isLoading = false;
    bool isShownedRewarded = false;
    std::unique_ptr<sdk::facebook::InterstitialAd> interstitialAd;
    bool isLoadingInt = false;
    bool isLoadedInt = false;
    bool didCloseInt = false;
    bool isShownedInterstitial = false;
    bool isRewardDue = false;  // a shown rewarded video has not granted its reward yet
    // An ad of that kind is on screen: no load makes a new ad object then, for that would drop the
    // shown one with its callbacks (its close, and the reward of a video watched to its end).
    bool isShowingRewarded = false;
    bool isShowingInt = false;
    double initAt = -1;       // game clock of the initialisation
    double initLatency = -1;  // real seconds until the SDK was ready

    static constexpr const char* kAdapterVersion = "1.0";

    void Awake() override { instance = this; }
    void OnDestroy() override;

    void InitializeAll();
    bool ShowInterstitialAd();
    bool ShowRewardedVideo();
    void LoadInterstitial();
    void LoadRewardedVideo();

    // Whether an ad of the kind is loaded and would be shown now (the screen permitting).
    bool IsReady(JAdController::AdKind kind) const;
    // The SDK's state and every kind's loads.
    AdNetworkStatus Status() const;

private:
    bool MayLoad() const;
};

}  // namespace rl
