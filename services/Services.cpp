/*
 * Builds the service objects and gives the console its way into them. CreateServices makes each
 * object switched off, adds its component and hands over what it needs before it is switched on.
 * RegisterServicesConsoleCommands registers facade entries, with wrappers that turn text arguments
 * into typed calls, and adds the analytics command. In the handlers here a returned text is an
 * error message and nullopt means the call was accepted.
 */
#include "services/Services.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "hub/FacadeCommand.h"
#include "hub/JAllCalls.h"
#include "platform/console/console.h"
#include "platform/core/gameobject.h"
#include "platform/sdk/services/notifications.h"
#include "services/InAppReviewManager.h"
#include "services/JFacebook.h"
#include "services/JFirebaseManager.h"
#include "services/JGameServices.h"
#include "services/JNotification.h"

namespace rl {
namespace {

// Switched off before a component is added, so that the component's Awake, where JGameServices for
// one sets its instance, waits until the object is switched on. A null root makes an object
// without a parent.
GameObject* Part(GameObject* root, const char* name) {
    GameObject* g = GameObject::Create(name, root ? &root->transform() : nullptr);
    g->SetActive(false);
    return g;
}

}  // namespace

ServicesObjects CreateServices(GameObject* root, const ServicesComponentsSetUp& setUp) {
    // Gives the facade its handler for a return to the game, through which pending social actions
    // are settled.
    JAllCalls::onFocusReturn = &JAllCalls::SocialFocusReturn;
    ServicesObjects o;
    GameObject* notification = Part(root, "JNotification");
    // The manager is handed over while the object is still off, so it is in place when the
    // component wakes.
    notification->AddComponent<JNotification>()->manager = &sdk::notifications::Manager::Get();
    o.notifcation = notification;
    GameObject* firebase = Part(root, "JFirebaseManager");
    firebase->AddComponent<JFirebaseManager>();
    o.firebaseManager = firebase;
    GameObject* games = Part(root, "JGameServices");
    games->AddComponent<JGameServices>();
    o.gameServices = games;
    GameObject* facebook = Part(root, "JFacebook");
    // The icon is null when CreateServices is called without a setUp.
    facebook->AddComponent<JFacebook>()->icon = setUp.shareIcon;
    o.jFacebook = facebook;
    GameObject* review = Part(root, "InAppReviewManager");
    review->AddComponent<InAppReviewManager>();
    o.reviewManager = review;
    return o;
}

namespace {

using Args = FacadeArgs;
using Result = std::optional<std::string>;

// An entry taking one text.
void TextEntry(const char* name, const char* arg, void (*fn)(const std::string&)) {
    // The lambda captures fn, a plain function pointer, by value, so the stored entry does not
    // depend on this call's locals. ret becomes nullptr because fn has no result to report.
    RegisterFacadeEntry(name, arg, [fn](const Args& a, TraceValue& ret) -> Result {
        fn(a[0]);
        ret = nullptr;
        return std::nullopt;
    });
}

// An entry taking one whole number.
template <class F>
void NumberEntry(const char* name, const char* arg, F fn) {
    // The whole text must be one number within 32 bits. "12x" is refused because parsing stops
    // before the x, an empty text because there is nothing to parse, and "3000000000" because it
    // fits a long long but exceeds INT32_MAX, 2147483647. from_chars skips no leading blanks and
    // takes no plus sign, so " 5" and "+5" are refused as well.
    RegisterFacadeEntry(name, arg, [fn](const Args& a, TraceValue& ret) -> Result {
        long long v = 0;
        const std::string& s = a[0];
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
            return "takes a whole number, not \"" + s + "\"";
        fn(v);
        ret = nullptr;
        return std::nullopt;
    });
}

// The services' half of `call facade ENTRY [ARGS]`.
void RegisterFacadeEntries() {
    using J = JAllCalls;
    // The explicit pair type settles which kind of function each list holds: here those without a
    // result, in the next list those returning bool. SetGPlus is cast because its name is
    // overloaded and the pair's constructor cannot choose by itself.
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)()>>{
             {"CallBackSignInGoogle", &J::CallBackSignInGoogle},
             {"WhatsAppGroupShareToGetCoins", &J::WhatsAppGroupShareToGetCoins},
             {"WhatsAppNormalShareToGetCoins", &J::WhatsAppNormalShareToGetCoins},
             {"OnYoutubeSubscribeClick", &J::OnYoutubeSubscribeClick},
             {"OnYoutubeSubscribeBy", &J::OnYoutubeSubscribeBy},
             {"SetSubscriptionOnOverCount", &J::SetSubscriptionOnOverCount},
             {"SignInGoogle", &J::SignInGoogle},
             {"ShowLeaderboard", &J::ShowLeaderboard},
             {"ShowAchivements", &J::ShowAchivements},
             {"SignOutGoogle", &J::SignOutGoogle},
             {"ResetAllAchivements", &J::ResetAllAchivements},
             {"ShowGPlus", &J::ShowGPlus},
             {"HideGPlus", &J::HideGPlus},
             {"SetGPlus", static_cast<void (*)()>(&J::SetGPlus)},
             {"Share", &J::Share},
             {"OnWhatsAppShare", &J::OnWhatsAppShare},
             {"LikeFBPage", &J::LikeFBPage},
             {"InitFacebook", &J::InitFacebook},
             {"SignInFacebook", &J::SignInFacebook},
             {"SignOutFacebook", &J::SignOutFacebook},
             {"GetUserData", &J::GetUserData},
             {"LoadFriendsApps", &J::LoadFriendsApps},
             {"GetFriendList", &J::GetFriendList},
             {"OnInviteFriends", &J::OnInviteFriends},
             {"CallBackOnInviteSucc", &J::CallBackOnInviteSucc},
             {"CallBackSignInFacebook", &J::CallBackSignInFacebook},
             {"OnRate", &J::OnRate},
             {"DirectRateLink", &J::DirectRateLink},
             {"SuccLoadingRate", &J::SuccLoadingRate},
             {"ErrorLoadingRate", &J::ErrorLoadingRate},
         })
        RegisterFacadeEntry(name, fn);
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, bool (*)()>>{
             {"IsSignInGoogleCreditGet", &J::IsSignInGoogleCreditGet},
             {"IsSignInFacebookCreditGet", &J::IsSignInFacebookCreditGet},
             {"IsWhatsAppGroupCreditGet", &J::IsWhatsAppGroupCreditGet},
             {"IsWhatsAppNormalCreditGet", &J::IsWhatsAppNormalCreditGet},
             {"IsSubscribeChannel", &J::IsSubscribeChannel},
             {"IsConnectedWithGoogle", &J::IsConnectedWithGoogle},
             {"IsConnectedWithFacebook", &J::IsConnectedWithFacebook},
             {"LoadRatePopUp", &J::LoadRatePopUp},
         })
        RegisterFacadeEntry(name, fn);
    RegisterFacadeEntry("GetRatePopUpCount", &J::GetRatePopUpCount);
    // Without a profile picture the entry returns an empty text, so the name is not read through a
    // null pointer.
    RegisterFacadeEntry("GetFbProfileImage", [] {
        auto p = J::GetFbProfileImage();
        return p ? p->name : std::string();
    });
    TextEntry("ToastMessage", "MSG", &J::ToastMessage);
    TextEntry("SetIsSignInGoogleCreditGet", "VALUE", &J::SetIsSignInGoogleCreditGet);
    TextEntry("SetIsSignInFacebookCreditGet", "VALUE", &J::SetIsSignInFacebookCreditGet);
    TextEntry("SetIsWhatsAppGroupCreditGet", "VALUE", &J::SetIsWhatsAppGroupCreditGet);
    TextEntry("SetIsWhatsAppNormalCreditGet", "VALUE", &J::SetIsWhatsAppNormalCreditGet);
    TextEntry("SetIsSubscribeChannelTo", "VALUE", &J::SetIsSubscribeChannelTo);
    NumberEntry("SubmitScore", "SCORE", [](long long v) { J::SubmitScore(v); });
    // The cast to int loses nothing, since NumberEntry has already refused values outside 32 bits.
    NumberEntry("UnlockAchivments", "N", [](long long v) { J::UnlockAchivments(static_cast<int>(v)); });
    NumberEntry("SetRatePopUpCount", "VAL", [](long long v) { J::SetRatePopUpCount(static_cast<int>(v)); });
}

}  // namespace

void RegisterServicesConsoleCommands() {
    RegisterFacadeEntries();
    Console::Register(
        "analytics", "analytics error|progress|claim ARG",
        [](const std::vector<std::string>& args) -> std::optional<std::string> {
            // The arguments are checked before the analytics object is looked up, so a mistyped
            // command is reported even while analytics is off.
            if (args.size() != 2 || (args[0] != "error" && args[0] != "progress" && args[0] != "claim"))
                return "takes error, progress or claim, and its argument";
            float progress = 0;
            if (args[0] == "progress") {
                const std::string& s = args[1];
                auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), progress);
                // from_chars also reads "inf" and "nan", hence the isfinite check; "0.5x" fails
                // because the x is left over.
                if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(progress))
                    return "progress takes a number";
            }
            JFirebaseManager* f = JFirebaseManager::instance.alive();
            // An absent manager is no error: the command is accepted and logs nothing.
            if (!f) return std::nullopt;
            if (args[0] == "error")
                f->AnalyticEventError(args[1]);
            else if (args[0] == "progress")
                f->AnalyticEventProgress(progress);
            else
                f->AnalyticEventClaimReward(args[1]);
            return std::nullopt;
        });
}

}  // namespace rl
