#pragma once
// The game's side of the game-services SDK: the player's sign-in, the best-player leaderboard and
// five achievements, addressed by index (the game decides which is which). A player who signed in
// once is signed in again silently when the component starts, as game services do. A successful
// sign-in pays the one-time sign-in reward and logs the login event. A sign-in asked for while one
// is on its way, or once signed in, says so in a toast instead of asking again; after a failure
// the next one asks again.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/component.h"

namespace rl::sdk::games {
struct Achievement;
}

namespace rl {

class JGameServices : public Component {
public:
    static inline Ref<JGameServices> instance;
    static constexpr int kAchievementCount = 5;

    bool isInitialize = false;  // set by the first sign-in request of the run
    // Told the outcome of every sign-in, silent ones too, before anything else happens with it;
    // set by the screen that waits for one (the consent scene) while it waits.
    static inline std::function<void(bool success)> onSignInResult;

    // A sign-in for a screen: starts one now when the game services are on (an answer comes
    // through onSignInResult, at once when the player is signed in already), else asks for one
    // once they are, and returns false (the screen goes on without waiting).
    static bool StartSignIn();

    void Awake() override { instance = this; }
    // The sign-in asked for before the game services were on, else the silent one.
    void Start() override;
    void OnDestroy() override;

    // The player's sign-in; it completes through ProcessAuthentication.
    void SignIn();
    // Signs a remembered player in again without asking; nothing for a player who never signed in.
    void SignInSilently();
    // Runs `show` (a screen of the SDK's) now for a signed-in player, else after a sign-in that
    // succeeds: the screens have nothing to show a player who is not signed in.
    void ShowSignedIn(std::function<void()> show);
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<sdk::games::Achievement>& achievements);
    void SubmitScore(std::int64_t score);
    void UnlockAchivements(int index);

    static bool Authenticated();
    bool SigningIn() const { return signingIn_; }

private:
    void Completed(bool success, bool silent);
    bool signingIn_ = false;      // a sign-in is on its way
    std::function<void()> show_;  // the screen to show once the sign-in on its way succeeds
};

}  // namespace rl
