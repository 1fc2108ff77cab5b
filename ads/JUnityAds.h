#pragma once
// The "Unity" network adapter: interstitial, skippable video and rewarded video, chosen by placement
// name. The SDK loads its placements itself; initialisation is attempted once per run, with the
// kids' game id for players aged 13 or less.
#include <string>

#include "ads/JAdController.h"
#include "ads/MediationLog.h"
#include "platform/core/component.h"

namespace rl {

class JUnityAds : public Component {
public:
    std::string zoneId = "rewardedVideo";
    std::string zoneIdNonRewarded = "video";
    std::string gameId;
    static inline Ref<JUnityAds> instance;
    bool isInitialized = false;
    double initAt = -1;       // game clock of the initialisation
    double initLatency = -1;  // real seconds until the SDK was ready
    std::string failure;      // why the initialisation stopped, when it did

    static constexpr const char* kAdapterVersion = "1.0";

    void Awake() override { instance = this; }

    void Initialize();
    bool ShowInterstitialAd();
    bool ShowSkipVideoAd();
    bool ShowRewardedVideo();

    // Whether an ad of the kind is loaded and would be shown now (the screen permitting).
    bool IsReady(JAdController::AdKind kind) const;
    // The SDK's state and every kind's loads.
    AdNetworkStatus Status() const;

private:
    bool ShowPlacement(const char* placement);
};

}  // namespace rl
