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
    Method("OnCallBackSignWithGoogle", &SignInPage::OnCallBackSignWithGoogle);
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
    if (waiting_) rl::JGameServices::onSignInResult = nullptr;
    if (instance.get() == this) instance = nullptr;
}

void SignInPage::RecordConsent() {
    // From here on the events may leave the device.
    a::EventStream::SetConsent(a::Consent::Accepted);
    PlayerPrefs::SetInt("IsAccepted", 1);
    if (rl::JAdController* ads = rl::JAdController::instance.get()) ads->InitializeAdsAfterAgeSelection();
    PlayerPrefs::SetString("IsPrivacyAccept", "true");
}

void SignInPage::Continue() {
    if (leaving_) return;
    if (!returning_) LogChoice("accept");
    RecordConsent();
    Show(privacyPage, false);
    Show(signInPage, false);
    Show(loadingObj, true);
    GoToGame();
}

// Signing in is offered only together with the acceptance: the terms are accepted as Continue
// accepts them, then the sign-in starts, and its outcome (whatever it is) takes the player on.
void SignInPage::onSigIn() {
    if (leaving_ || waiting_) return;
    LogChoice("signin");
    RecordConsent();
    waiting_ = true;
    Show(privacyPage, false);
    Show(signInPage, false);
    Show(loadingObj, true);
    rl::Ref<SignInPage> self(this);
    rl::JGameServices::onSignInResult = [self](bool) {
        if (SignInPage* page = self.alive()) page->OnCallBackSignWithGoogle();
    };
    if (!rl::JGameServices::StartSignIn()) {
        rl::Debug::Log("The game services are not on yet; signing in once they are");
        OnCallBackSignWithGoogle();
        return;
    }
    // A sign-in that never answers does not keep the player here.
    Invoke("OnCallBackSignWithGoogle", kSignInWait);
}

void SignInPage::OnCallBackSignWithGoogle() {
    if (leaving_) return;
    if (waiting_) {
        waiting_ = false;
        rl::JGameServices::onSignInResult = nullptr;
    }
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
    // Set before the wait, so taps during those three seconds cannot schedule a second load.
    leaving_ = true;
    Invoke("LoadGame", kLoadingWait);
}

void SignInPage::LoadGame() {
    if (rl::Engine* e = rl::Engine::Current()) e->LoadScene(kGameScene);
}

}  // namespace redline
