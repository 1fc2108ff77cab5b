// The facade's social half: one-time coin rewards for the sign-in, for sharing the game to a group
// or a contact, and for subscribing to the maker's video channel. A share or a subscription leaves
// the game for another app, so its reward is judged when the game regains focus, against a minimum
// time away on the frame clock (real seconds since the start of the run, whatever the time scale).
#include "ads/Stub.h"
#include "hub/JAdsHandler.h"
#include "hub/JAllCalls.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "services/JFacebook.h"
#include "services/JFreeCredit.h"
#include "services/JNotification.h"
#include "services/VideoLinks.h"
#include "services/Wallet.h"

namespace rl {
namespace {

constexpr double kMinAway = 3;  // seconds away for a share or a subscription to count

void Facade(const char* call, const std::string& args = {}) {
    Trace::Emit("facade", {{"call", call}, {"args", args}});
}

bool Flag(const char* key) {
    return PlayerPrefs::GetString(key) == "true";
}

// The share sheet with the game's store link; false when none opened.
bool OpenShareSheet() {
    JFacebook* f = JFacebook::instance.alive();
    return f && f->OnShareNative();
}

struct ShareReward {
    int coins;
    const char* message;
    const char* flag;
};
constexpr ShareReward kGroup{1000, "Successfully Rewarded 1000 Coins", "IsWhatsAppGroupCreditGet"};
constexpr ShareReward kContact{200, "Successfully Rewarded 200 Coins", "IsWhatsAppNormalCreditGet"};

void StartShare(const char* type, const char* flag) {
    if (Flag(flag)) {
        JAllCalls::ToastMessage("Already Rewarded for sharing");
        return;
    }
    // Only a sheet that opened takes the player away; nothing is pending otherwise.
    if (OpenShareSheet()) JAllCalls::freeCreditType = type;
}

void StartSubscription(const char* type) {
    if (!OpenChannelPage()) return;
    JAllCalls::nativeOutTime = Time::realtimeSinceStartup();
    JAllCalls::freeCreditType = type;
}

void PayShare(const ShareReward& r) {
    // One reward per flag, whatever happened since the share started.
    if (Flag(r.flag)) return;
    PlayerPrefs::SetString(r.flag, "true");
    PayRewardCoins(r.coins, "share");
    JAllCalls::ToastMessage(r.message);
}

void ShareReturn(const ShareReward& r, int& counter, double now) {
    if (now >= JAllCalls::nativeOutTime + kMinAway) {
        JAllCalls::nativeOutTime = now;
        PayShare(r);
    } else if (counter < 1) {
        JAllCalls::ToastMessage("Must Share With Group, Try Again");
        ++counter;
    } else {
        PayShare(r);
        ++counter;
    }
}

void SubscriptionReturn(double now) {
    if (now >= JAllCalls::nativeOutTime + kMinAway) {
        JAllCalls::nativeOutTime = now;
        // The channel pays once: a return after the flag was set (a second early return) gives nothing.
        if (JAllCalls::IsSubscribeChannel()) return;
        // The subscribe buttons listen whether or not the free-credit page was ever opened (the
        // settings page's does from the start).
        if (JFreeCredit* page = JFreeCredit::instance.alive())
            page->SubscribeSuccessfully();
        else if (JFreeCredit::OnSubscribed.listenerCount() > 0)
            JFreeCredit::OnSubscribed.Invoke();
        JAllCalls::ToastMessage("You just rewarded 1,000 coins for subscribing our channel");
        PayRewardCoins(JFreeCredit::kSubscribeCoins, "channel");
        JAllCalls::SetIsSubscribeChannelTo("true");
    } else {
        if (JAllCalls::subscriptionCount > 0) {
            JAllCalls::SetSubscriptionOnOverCount();
            JAllCalls::subscriptionCount = 0;
        }
        ++JAllCalls::subscriptionCount;
        JAllCalls::ToastMessage("Must subscribe to channel, Try Again");
    }
}

}  // namespace

void JAllCalls::SocialFocusReturn(JAllCalls& facade) {
    const double now = Time::realtimeSinceStartup();
    const std::string type = std::move(freeCreditType);
    freeCreditType.clear();
    if (type == "WhatsAppGroup")
        ShareReturn(kGroup, facade.whatsAppGCount, now);
    else if (type == "WhatsAppNormal")
        ShareReturn(kContact, facade.whatsAppNCount, now);
    else if (type == "YouTube" || type == "YouTubeBy")
        SubscriptionReturn(now);
    // The free-credit page's own action, judged by the page's rules, shown or hidden.
    if (JFreeCredit* page = JFreeCredit::instance.alive()) page->OnReturn();
}

void JAllCalls::CallBackSignInGoogle() {
    Facade("CallBackSignInGoogle");
    if (IsSignInGoogleCreditGet()) return;
    SetIsSignInGoogleCreditGet("true");
    ToastMessage("Successfully Get 250 Coins for Sign In");
    PayRewardCoins(250, "signin");
}

void JAllCalls::WhatsAppGroupShareToGetCoins() {
    Facade("WhatsAppGroupShareToGetCoins");
    StartShare("WhatsAppGroup", kGroup.flag);
}

void JAllCalls::WhatsAppNormalShareToGetCoins() {
    Facade("WhatsAppNormalShareToGetCoins");
    StartShare("WhatsAppNormal", kContact.flag);
}

void JAllCalls::OnYoutubeSubscribeClick() {
    Facade("OnYoutubeSubscribeClick");
    StartSubscription("YouTube");
}

void JAllCalls::OnYoutubeSubscribeBy() {
    Facade("OnYoutubeSubscribeBy");
    StartSubscription("YouTubeBy");
}

void JAllCalls::SetSubscriptionOnOverCount() {
    SetIsSubscribeChannelTo("true");
}

void JAllCalls::ToastMessage(const std::string& msg) {
    if (JNotification* n = JNotification::instance.alive()) n->ToastMessage(msg);
}

bool JAllCalls::IsSignInGoogleCreditGet() {
    return Flag("IsSignInGoogleCreditGet");
}
void JAllCalls::SetIsSignInGoogleCreditGet(const std::string& value) {
    PlayerPrefs::SetString("IsSignInGoogleCreditGet", value);
}
bool JAllCalls::IsSignInFacebookCreditGet() {
    return Flag("IsSignInFacebookCreditGet");
}
void JAllCalls::SetIsSignInFacebookCreditGet(const std::string& value) {
    PlayerPrefs::SetString("IsSignInFacebookCreditGet", value);
}
bool JAllCalls::IsWhatsAppGroupCreditGet() {
    return Flag(kGroup.flag);
}
void JAllCalls::SetIsWhatsAppGroupCreditGet(const std::string& value) {
    PlayerPrefs::SetString(kGroup.flag, value);
}
bool JAllCalls::IsWhatsAppNormalCreditGet() {
    return Flag(kContact.flag);
}
void JAllCalls::SetIsWhatsAppNormalCreditGet(const std::string& value) {
    PlayerPrefs::SetString(kContact.flag, value);
}
bool JAllCalls::IsSubscribeChannel() {
    return Flag("IsSubscribeChannel");
}
void JAllCalls::SetIsSubscribeChannelTo(const std::string& value) {
    PlayerPrefs::SetString("IsSubscribeChannel", value);
}

}  // namespace rl
