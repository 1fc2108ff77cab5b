#pragma once
// The "Unity" network adapter: interstitial, skippable video and rewarded video, chosen by placement
// name. The SDK loads its placements itself; initialisation is attempted once per run, with the
// kids' game id for players aged 13 or less.
#include <string>

#include "platform/core/component.h"

namespace rl {

class JUnityAds : public Component {
public:
    std::string zoneId = "rewardedVideo";
    std::string zoneIdNonRewarded = "video";
    std::string gameId;
    static inline Ref<JUnityAds> instance;
    bool isInitialized = false;

    void Awake() override { instance = this; }

    void Initialize();
    bool ShowInterstitialAd();
    bool ShowSkipVideoAd();
    bool ShowRewardedVideo();

private:
    bool ShowPlacement(const char* placement);
};

}  // namespace rl
