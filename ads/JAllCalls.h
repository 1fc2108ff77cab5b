#pragma once
// The framework's facade: the static entries through which the game asks for ads, banners,
// rewarded videos and promotion pages, and through which the networks hand an earned reward back
// to the game. Every game-facing entry is traced as `facade` {call, args} (args comma-separated) and
// does nothing, or returns false, when its target does not exist.
#include <functional>
#include <string>

#include "ads/eJAdsPage.h"
#include "platform/core/component.h"

namespace rl {

class JAllCalls : public Component {
public:
    static inline Ref<JAllCalls> instance;
    static inline int bigAdShownedCount = 0;
    static inline bool isBannerShowned = false;
    // The race scene's video callback (the game sets it while its race controller exists); called
    // with every earned reward. While unset the hand-off is traced as a stand-in.
    static inline std::function<void()> onVideoReward;

    void Awake() override { instance = this; }
    // Forgets the run's static state; the framework calls it when it is made.
    static void ResetRunState();

    static void ShowAdAt(eJAdsPage at, float xval, float yval);
    static void ShowAdvanceAd();
    static void ShowLoadingAds();
    static void ShowDirectAds();
    static void ShowBanner();
    static void HideBanner();
    static void ShowRewardedVideo();
    // The reward hand-off of every network: resets the rewarded timer, then the game's callback.
    static void CallBackVideo();
    static bool IsAdsDisable();
    static void ShowCSmallBanner();
    static bool ShowBigAd();
    static void ShowNewsAd();
    static bool IsNewsAdsAvailable();
    static void ShowMoreGames();
    static void HideAll();
    static void ShowExitPage();
    static void ShowExitPage2();
    static int GetAge();  // the stored "UserAge", 22 when absent
    static void SetAge(int val);
    static void SendAnalyticsUserAt(const std::string& page);
};

}  // namespace rl
