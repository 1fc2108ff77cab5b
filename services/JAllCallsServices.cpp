// The facade's entries for the game services, the social SDK with sharing, and the review prompt.
// Each does nothing (or returns false or nothing) when its component is missing; the social SDK's
// login and friends entries are empty, as the game has no social login.
#include <limits>

#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/trace.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/services/game_services.h"
#include "platform/store/store.h"
#include "services/InAppReviewManager.h"
#include "services/JFacebook.h"
#include "services/JGameServices.h"
#include "services/StoreLinks.h"

namespace rl {
namespace {

void Facade(const char* call, const std::string& args = {}) {
    Trace::Emit("facade", {{"call", call}, {"args", args}});
}

JGameServices* Games() {
    return JGameServices::instance.alive();
}
InAppReviewManager* Review() {
    return InAppReviewManager::instance.alive();
}

// The game runs on a device, never inside the engine's editor.
constexpr bool kInsideEditor = false;

}  // namespace

// ---- game services

void JAllCalls::SignInGoogle() {
    Facade("SignInGoogle");
    if (JGameServices* g = Games()) g->SignIn();
}

bool JAllCalls::IsConnectedWithGoogle() {
    return Games() && JGameServices::Authenticated();
}

// The screens need a signed-in player: a tap by one who is not signed in signs in first.
void JAllCalls::ShowLeaderboard() {
    Facade("ShowLeaderboard");
    if (JGameServices* g = Games()) g->ShowSignedIn([] { sdk::games::Social::ShowLeaderboardUI(); });
}

void JAllCalls::ShowAchivements() {
    Facade("ShowAchivements");
    if (JGameServices* g = Games()) g->ShowSignedIn([] { sdk::games::Social::ShowAchievementsUI(); });
}

void JAllCalls::SubmitScore(std::int64_t score) {
    Facade("SubmitScore", std::to_string(score));
    if (JGameServices* g = Games()) g->SubmitScore(score);
}

void JAllCalls::UnlockAchivments(int n) {
    Facade("UnlockAchivments", std::to_string(n));
    if (JGameServices* g = Games()) g->UnlockAchivements(n);
}

void JAllCalls::SignOutGoogle() {}
void JAllCalls::ResetAllAchivements() {}
void JAllCalls::ShowGPlus() {}
void JAllCalls::HideGPlus() {}
void JAllCalls::SetGPlus() {}
void JAllCalls::SetGPlus(float, float) {}

// ---- social SDK and sharing

void JAllCalls::Share() {
    Facade("Share");
    if (JFacebook* f = JFacebook::instance.alive()) f->OnShareNative();
}

void JAllCalls::OnWhatsAppShare() {
    Facade("OnWhatsAppShare");
    if (JFacebook* f = JFacebook::instance.alive()) f->OnShareNative();
}

std::shared_ptr<const Picture> JAllCalls::GetFbProfileImage() {
    JFacebook* f = JFacebook::instance.alive();
    return f ? f->_UserProfileImage : nullptr;
}

void JAllCalls::LikeFBPage() {
    Facade("LikeFBPage");
    UrlOpener::Open(JAds::facebookPage);
}

bool JAllCalls::IsConnectedWithFacebook() {
    return false;
}

void JAllCalls::InitFacebook() {}
void JAllCalls::SignInFacebook() {}
void JAllCalls::SignOutFacebook() {}
void JAllCalls::GetUserData() {}
void JAllCalls::LoadFriendsApps() {}
void JAllCalls::GetFriendList() {}
void JAllCalls::OnInviteFriends() {}
void JAllCalls::CallBackOnInviteSucc() {}
void JAllCalls::CallBackSignInFacebook() {}

// ---- review and rate prompt

bool JAllCalls::LoadRatePopUp() {
    Facade("LoadRatePopUp");
    // Three review flows that launched end the prompts.
    if (GetRatePopUpCount() > 2) return true;
    InAppReviewManager* r = Review();
    if (!r || kInsideEditor) return false;
    showingRatePopUp = true;
    if (r->reviewManager) r->LaunchIt();
    return true;
}

void JAllCalls::OnRate() {
    Facade("OnRate");
    showingRatePopUp = false;
    InAppReviewManager* r = Review();
    if (!r || kInsideEditor) {
        UrlOpener::Open(StoreAppLink());
        return;
    }
    if (r->reviewManager) r->LaunchIt();
}

void JAllCalls::DirectRateLink() {
    Facade("DirectRateLink");
    UrlOpener::Open(StoreAppLink());
}

int JAllCalls::GetRatePopUpCount() {
    return PlayerPrefs::GetInt("RatePopUpCount", 0);
}

void JAllCalls::SetRatePopUpCount(int val) {
    PlayerPrefs::SetInt("RatePopUpCount", val);
}

void JAllCalls::SuccLoadingRate() {
    Facade("SuccLoadingRate");
    // The count only grows, and stays at its largest value rather than wrap to a negative one.
    if (const int n = GetRatePopUpCount(); n < std::numeric_limits<int>::max()) SetRatePopUpCount(n + 1);
    showingRatePopUp = false;
}

void JAllCalls::ErrorLoadingRate() {
    Facade("ErrorLoadingRate");
    // The rate prompt asked: its own star dialog, if the race screen is still there to show it.
    if (showingRatePopUp) {
        if (onErrorLoadingRate) {
            auto fn = onErrorLoadingRate;
            fn();
        }
    } else {
        UrlOpener::Open(StoreAppLink());
    }
    showingRatePopUp = false;
}

}  // namespace rl
