/*
 * Runs one sign-in at a time and routes its outcome. SignIn and SignInSilently both set signingIn_
 * and end in Completed, which tells the waiting screen, on success loads the achievements and
 * calls the facade's sign-in callback, then runs the screen kept in show_. A request made before
 * the component is up is kept in the run context and picked up by Start. Scores and achievements
 * are dropped unless the player is signed in.
 */
#include "services/JGameServices.h"

#include <utility>

#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/sdk/services/game_services.h"
#include "services/JFirebaseManager.h"

namespace rl {

namespace games = sdk::games;

namespace {

// A sign-in a screen asked for while the game services were not on yet; kept for the run.
struct AskedSignIn {
    bool asked = false;
};

AskedSignIn& Asked() {
    return Context::Current().Service<AskedSignIn>();
}

}  // namespace

void JGameServices::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

bool JGameServices::StartSignIn() {
    if (JGameServices* g = instance.alive(); g && g->isActiveAndEnabled()) {
        JAllCalls::SignInGoogle();
        return true;
    }
    Asked().asked = true;
    return false;
}

void JGameServices::Start() {
    if (Asked().asked) {
        // Cleared first so that the request is served once, not again by a later Start.
        Asked().asked = false;
        JAllCalls::SignInGoogle();
        return;
    }
    SignInSilently();
}

bool JGameServices::Authenticated() {
    return games::Social::Authenticated();
}

void JGameServices::SignIn() {
    isInitialize = true;
    if (Authenticated()) {
        JAllCalls::ToastMessage("Already signed in");
        if (onSignInResult) {
            // Called through a copy because the callback may clear or replace onSignInResult while
            // it runs, which would destroy the function being executed.
            auto fn = onSignInResult;
            fn(true);
        }
        return;
    }
    if (signingIn_) {
        JAllCalls::ToastMessage("Signing in...");
        return;
    }
    signingIn_ = true;
    Ref<JGameServices> self(this);
    games::Social::Authenticate([self](bool success) {
        if (JGameServices* g = self.alive()) g->Completed(success, false);
    });
}

void JGameServices::SignInSilently() {
    if (Authenticated() || signingIn_ || !games::Social::RemembersPlayer()) return;
    signingIn_ = true;
    Ref<JGameServices> self(this);
    games::Social::AuthenticateSilently([self](bool success) {
        if (JGameServices* g = self.alive()) g->Completed(success, true);
    });
}

void JGameServices::ShowSignedIn(std::function<void()> show) {
    if (Authenticated()) {
        show();
        return;
    }
    // Kept before SignIn is called: if a sign-in is already on its way, SignIn only shows a toast,
    // and the completion of that earlier one runs the screen. A later request replaces the one
    // kept.
    show_ = std::move(show);
    SignIn();
}

void JGameServices::Completed(bool success, bool silent) {
    // Reset before the callbacks run, so that one of them can ask for a new sign-in.
    signingIn_ = false;
    ProcessAuthentication(success);
    // The exchange empties show_ on failure too, so a screen asked for now does not pop up after
    // some later sign-in.
    if (auto show = std::exchange(show_, nullptr); show && success) show();
    // A player who asked hears why nothing happened; a silent sign-in that failed stays silent.
    if (!success && !silent) JAllCalls::ToastMessage("Sign-in failed, try again");
}

void JGameServices::ProcessAuthentication(bool success) {
    // The screen that waits for a sign-in goes on whatever the outcome.
    if (onSignInResult) {
        auto fn = onSignInResult;
        fn(success);
    }
    if (!success) {
        Debug::Log("Failed to authenticate");
        return;
    }
    Debug::Log("Authenticated, checking achievements");
    Ref<JGameServices> self(this);
    games::Social::LoadAchievements([self](const std::vector<games::Achievement>& list) {
        if (JGameServices* g = self.alive()) g->ProcessLoadedAchievements(list);
    });
    JAllCalls::CallBackSignInGoogle();
    if (JFirebaseManager* f = JFirebaseManager::instance.alive()) f->AnalyticEvent1();
}

void JGameServices::ProcessLoadedAchievements(const std::vector<games::Achievement>& achievements) {
    if (achievements.empty())
        Debug::Log("Error: no achievements found");
    else
        Debug::Log("Got " + std::to_string(achievements.size()) + " achievements");
}

void JGameServices::SubmitScore(std::int64_t score) {
    if (!Authenticated()) return;
    games::Social::ReportScore(score, JAds::googleLeaderBoardAndroidID, {});
}

// The valid indexes are 0 to 4; 5 equals kAchievementCount and is refused.
void JGameServices::UnlockAchivements(int index) {
    // A negative index addresses no achievement either.
    if (!Authenticated() || index < 0 || index >= kAchievementCount) return;
    games::Social::ReportProgress(JAds::googleAchievementIDs[static_cast<std::size_t>(index)], 100.0, {});
}

}  // namespace rl
