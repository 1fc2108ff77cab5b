#include "game/shell/SignInPage.h"

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/url_opener.h"
#include "platform/store/store.h"
#include "services/JGameServices.h"

namespace redline {

using rl::PlayerPrefs;

namespace {

void Show(const rl::Ref<rl::GameObject>& page, bool on) {
    if (rl::GameObject* g = page.get()) g->SetActive(on);
}

}  // namespace

void SignInPage::Awake() {
    instance = this;
    Method("LoadGame", &SignInPage::LoadGame);
    // The page goes on when the sign-in it asked for has an outcome, whatever it is.
    rl::JGameServices::onSignInResult = [](bool) {
        if (SignInPage* page = instance.alive()) page->OnCallBackSignWithGoogle();
    };
}

void SignInPage::Start() {
    // A returning player goes on at once; the pages are shown only to one who has not accepted.
    if (PlayerPrefs::GetString("IsPrivacyAccept") == "true") {
        Continue();
        return;
    }
    Show(privacyPage, true);
    Show(signInPage, true);
}

void SignInPage::OnDestroy() {
    if (instance.get() != this) return;
    instance = nullptr;
    rl::JGameServices::onSignInResult = nullptr;
}

void SignInPage::Continue() {
    if (leaving_) return;
    PlayerPrefs::SetInt("IsAccepted", 1);
    if (rl::JAdController* ads = rl::JAdController::instance.get()) ads->InitializeAdsAfterAgeSelection();
    PlayerPrefs::SetString("IsPrivacyAccept", "true");
    Show(privacyPage, false);
    Show(signInPage, false);
    Show(loadingObj, true);
    GoToGame();
}

void SignInPage::onSigIn() {
    if (leaving_) return;
    // A sign-in only while the game services are on and none was started in this run.
    if (!rl::JGameServices::StartSignIn()) {
        rl::Debug::Log("Sign-in is not available yet; going on as a guest");
        OnGuest();
    }
}

void SignInPage::OnCallBackSignWithGoogle() {
    if (leaving_) return;
    Show(otherLoadingObj, true);
    Show(loadingObj, true);
    Show(signInPage, false);
    Show(privacyPage, false);
    GoToGame();
}

void SignInPage::OnGuest() {
    OnCallBackSignWithGoogle();
}

void SignInPage::TermsOfUse() {
    rl::UrlOpener::Open(rl::JAds::termsOfUseUrl);
}

void SignInPage::PrivacyPolicy() {
    rl::UrlOpener::Open(rl::JAds::privacyPolicyUrl);
}

void SignInPage::Close() {
    rl::Application::Quit();
}

void SignInPage::GoToGame() {
    leaving_ = true;
    Invoke("LoadGame", kLoadingWait);
}

void SignInPage::LoadGame() {
    if (rl::Engine* e = rl::Engine::Current()) e->LoadScene(kGameScene);
}

}  // namespace redline
