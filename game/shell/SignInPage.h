#pragma once
// The consent scene: asks once for acceptance of the privacy terms, offers the game-services
// sign-in together with the acceptance or play as a guest, links to the terms and the privacy
// policy, and goes on to the game. Consent ("IsAccepted", "IsPrivacyAccept") is recorded by
// Continue() and by the sign-in (which accepts as Continue does, then signs in); a guest entry goes
// on without it, so the next launch asks again.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"

namespace redline {

class SignInPage : public rl::Component {
public:
    static constexpr double kLoadingWait = 3;  // seconds of game time before the game scene
    static constexpr double kSignInWait = 10;  // the longest wait for a sign-in's outcome
    static constexpr const char* kGameScene = "InGames";

    static inline rl::Ref<SignInPage> instance;

    rl::Ref<rl::GameObject> privacyPage;
    rl::Ref<rl::GameObject> signInPage;
    rl::Ref<rl::GameObject> loadingObj;
    rl::Ref<rl::GameObject> otherLoadingObj;  // optional

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Continue();
    void onSigIn();
    void OnCallBackSignWithGoogle();
    void OnGuest();
    void TermsOfUse();
    void PrivacyPolicy();
    void Close();

private:
    void RecordConsent();
    void GoToGame();
    void LoadGame();
    bool leaving_ = false;    // the game scene is on its way: later taps change nothing
    bool waiting_ = false;    // for the outcome of the sign-in it started
    bool returning_ = false;  // accepted in an earlier run: no choice was made here
};

}  // namespace redline
