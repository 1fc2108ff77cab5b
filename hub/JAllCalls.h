#pragma once
// The framework's facade: the static entries through which the game asks for ads, banners,
// rewarded videos and promotion pages, and through which the networks hand an earned reward back
// to the game. Every game-facing entry is traced as `facade` {call, args} (args comma-separated) and
// does nothing, or returns false, when its target does not exist.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/eJAdsPage.h"
#include "platform/core/component.h"
#include "platform/ui/picture.h"

namespace rl {

class JAllCalls : public Component {
public:
    static inline Ref<JAllCalls> instance;
    static inline int bigAdShownedCount = 0;
    static inline bool isBannerShowned = false;
    // The race scene's video callback (the game sets it while its race controller exists); called
    // with every earned reward. While unset the hand-off is traced as a stand-in.
    static inline std::function<void()> onVideoReward;

    // Publishes the facade and takes the networks' earned rewards from the placement controller.
    void Awake() override;
    void OnDestroy() override;
    // Forgets the run's static state; the framework calls it when it is made.
    static void ResetRunState();

    static void ShowAdAt(eJAdsPage at, float xval, float yval);
    static void ShowAdvanceAd();
    static void ShowLoadingAds();
    static void ShowDirectAds();
    static void ShowBanner();
    static void HideBanner();
    // Whether a network banner is on the screen now (asked for, loaded and not hidden): what the
    // screens that make room for it go by.
    static bool BannerVisible();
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
    // Whether the first exit page is on the screen now (the quit dialog stands beside it).
    static bool ExitPageShown();
    // The free-credit page, laid over whatever is shown.
    static void ShowFreeCredit();
    static int GetAge();  // the stored "UserAge", 22 when absent
    static void SetAge(int val);
    static void SendAnalyticsUserAt(const std::string& page);

    // ---- The social half (services/JAllCallsSocial.cpp): one-time coin rewards for the sign-in, for
    // sharing the game and for subscribing to the maker's channel. A share or a subscription leaves
    // the game; its reward is judged when the game regains focus.
    static inline std::string freeCreditType;    // the pending action, "" for none
    static inline double nativeOutTime = 0;      // frame clock (real seconds) the time away is judged from
    static inline int subscriptionCount = 0;     // early returns from the channel since the last reset
    int whatsAppGCount = 0, whatsAppNCount = 0;  // early returns from a group and from a contact share
    // The social half's focus-return handler; the services set it when they are made.
    static inline std::function<void(JAllCalls&)> onFocusReturn;
    void OnApplicationFocus(bool focus) override;
    static void SocialFocusReturn(JAllCalls& facade);

    static void CallBackSignInGoogle();
    static void WhatsAppGroupShareToGetCoins();
    static void WhatsAppNormalShareToGetCoins();
    static void OnYoutubeSubscribeClick();
    static void OnYoutubeSubscribeBy();
    static void SetSubscriptionOnOverCount();
    static void ToastMessage(const std::string& msg);
    static bool IsSignInGoogleCreditGet();
    static void SetIsSignInGoogleCreditGet(const std::string& value);
    static bool IsSignInFacebookCreditGet();
    static void SetIsSignInFacebookCreditGet(const std::string& value);
    static bool IsWhatsAppGroupCreditGet();
    static void SetIsWhatsAppGroupCreditGet(const std::string& value);
    static bool IsWhatsAppNormalCreditGet();
    static void SetIsWhatsAppNormalCreditGet(const std::string& value);
    static bool IsSubscribeChannel();
    static void SetIsSubscribeChannelTo(const std::string& value);

    // ---- Game services, the social SDK with sharing, and the review prompt
    // (services/JAllCallsServices.cpp).
    static void SignInGoogle();
    static bool IsConnectedWithGoogle();
    static void ShowLeaderboard();
    static void ShowAchivements();
    static void SubmitScore(std::int64_t score);
    static void UnlockAchivments(int n);
    static void SignOutGoogle();
    static void ResetAllAchivements();
    static void ShowGPlus();
    static void HideGPlus();
    static void SetGPlus();
    static void SetGPlus(float x, float y);

    static void Share();
    static void OnWhatsAppShare();
    static std::shared_ptr<const Picture> GetFbProfileImage();
    static void LikeFBPage();
    static bool IsConnectedWithFacebook();
    static void InitFacebook();
    static void SignInFacebook();
    static void SignOutFacebook();
    static void GetUserData();
    static void LoadFriendsApps();
    static void GetFriendList();
    static void OnInviteFriends();
    static void CallBackOnInviteSucc();
    static void CallBackSignInFacebook();

    static inline bool showingRatePopUp = false;  // a review prompt asked for by the rate prompt is under way
    // The race screen's own star dialog (set while its race controller exists), for a review that
    // the rate prompt asked for and that failed.
    static inline std::function<void()> onErrorLoadingRate;
    static bool LoadRatePopUp();
    static void OnRate();
    static void DirectRateLink();
    static int GetRatePopUpCount();
    static void SetRatePopUpCount(int val);
    static void SuccLoadingRate();
    static void ErrorLoadingRate();
};

}  // namespace rl
