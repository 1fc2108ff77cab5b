#include "services/JGameServices.h"

#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/log.h"
#include "platform/sdk/services/game_services.h"
#include "services/JFirebaseManager.h"

namespace rl {

namespace games = sdk::games;

void JGameServices::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

bool JGameServices::StartSignIn() {
    JGameServices* g = instance.alive();
    if (!g || g->isInitialize) return false;
    JAllCalls::SignInGoogle();
    return true;
}

bool JGameServices::Authenticated() {
    return games::Social::Authenticated();
}

void JGameServices::SignIn() {
    if (isInitialize) return;
    isInitialize = true;
    Ref<JGameServices> self(this);
    games::Social::Authenticate([self](bool success) {
        if (JGameServices* g = self.alive()) g->ProcessAuthentication(success);
    });
}

void JGameServices::ProcessAuthentication(bool success) {
    // The consent scene, when it asked, goes on whatever the outcome.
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

void JGameServices::UnlockAchivements(int index) {
    // A negative index addresses no achievement either.
    if (!Authenticated() || index < 0 || index >= kAchievementCount) return;
    games::Social::ReportProgress(JAds::googleAchievementIDs[static_cast<std::size_t>(index)], 100.0, {});
}

}  // namespace rl
