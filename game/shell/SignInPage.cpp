#include "game/shell/SignInPage.h"

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/services/analytics.h"
#include "platform/store/store.h"
#include "services/JGameServices.h"

namespace redline {

using rl::PlayerPrefs;

namespace {

void Show(const rl::Ref<rl::GameObject>& page, bool on) {
    if (rl::GameObject* g = page.get()) g->SetActive(on);
}

namespace a = rl::sdk::analytics;

// The player's answer on the consent pages, as the events report it.
void LogChoice(const char* choice) {
    a::Analytics::LogEvent("consent", {{"choice", std::string(choice)}});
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
        returning_ = true;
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
    if (!returning_) LogChoice("accept");
    a::EventStream::SetConsent(a::Consent::Accepted);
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
    LogChoice("signin");
    // The terms are not accepted by a sign-in: its events stay on the device.
    if (a::EventStream::GetConsent() != a::Consent::Accepted) a::EventStream::SetConsent(a::Consent::Guest);
    // A sign-in only while the game services are on and none was started in this run.
    if (!rl::JGameServices::StartSignIn()) {
        rl::Debug::Log("Sign-in is not available yet; going on as a guest");
        OnCallBackSignWithGoogle();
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
    if (leaving_) return;
    LogChoice("guest");
    a::EventStream::SetConsent(a::Consent::Guest);
    OnCallBackSignWithGoogle();
}

void SignInPage::TermsOfUse() {
    rl::UrlOpener::Open(rl::JAds::termsOfUseUrl);
}

void SignInPage::PrivacyPolicy() {
    rl::UrlOpener::Open(rl::JAds::privacyPolicyUrl);
}

void SignInPage::Close() {
    LogChoice("close");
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
