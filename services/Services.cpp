#include "services/Services.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "ads/JAllCalls.h"
#include "game/shell/SignInPage.h"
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

GameObject* Part(GameObject* root, const char* name) {
    GameObject* g = GameObject::Create(name, root ? &root->transform() : nullptr);
    g->SetActive(false);
    return g;
}

}  // namespace

ServicesObjects CreateServices(GameObject* root, const ServicesComponentsSetUp& setUp) {
    JAllCalls::onFocusReturn = &JAllCalls::SocialFocusReturn;
    // The consent scene's sign-in button: a sign-in only while the game services are on and none
    // was started in this run; otherwise the scene goes on as a guest.
    redline::SignInPage::startSignIn = [] {
        JGameServices* g = JGameServices::instance.alive();
        if (!g || g->isInitialize) return false;
        JAllCalls::SignInGoogle();
        return true;
    };
    ServicesObjects o;
    GameObject* notification = Part(root, "JNotification");
    notification->AddComponent<JNotification>()->manager = &sdk::notifications::Manager::Get();
    o.notifcation = notification;
    GameObject* firebase = Part(root, "JFirebaseManager");
    firebase->AddComponent<JFirebaseManager>();
    o.firebaseManager = firebase;
    GameObject* games = Part(root, "JGameServices");
    games->AddComponent<JGameServices>();
    o.gameServices = games;
    GameObject* facebook = Part(root, "JFacebook");
    facebook->AddComponent<JFacebook>()->icon = setUp.shareIcon;
    o.jFacebook = facebook;
    GameObject* review = Part(root, "InAppReviewManager");
    review->AddComponent<InAppReviewManager>();
    o.reviewManager = review;
    return o;
}

void RegisterServicesConsoleCommands() {
    Console::Register(
        "analytics", "analytics error|progress|claim ARG",
        [](const std::vector<std::string>& args) -> std::optional<std::string> {
            if (args.size() != 2 || (args[0] != "error" && args[0] != "progress" && args[0] != "claim"))
                return "takes error, progress or claim, and its argument";
            float progress = 0;
            if (args[0] == "progress") {
                const std::string& s = args[1];
                auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), progress);
                if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(progress))
                    return "progress takes a number";
            }
            JFirebaseManager* f = JFirebaseManager::instance.alive();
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
