#pragma once
// The game's side of the game-services SDK: the player's sign-in, the best-player leaderboard and
// five achievements, addressed by index (first jump, crazy speed, ramp master, extreme jumper, best
// ramp jumper). A successful sign-in pays the one-time sign-in reward and logs the login event.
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
    // Told the outcome of every sign-in, before anything else happens with it; set by the screen
    // that waits for it (the consent scene) while it is there.
    static inline std::function<void(bool success)> onSignInResult;

    // A sign-in for a button: starts one only while the game services are on and none was started
    // in this run, and returns whether it did (if not, the caller goes on without it).
    static bool StartSignIn();

    void Awake() override { instance = this; }
    void OnDestroy() override;

    // Starts the run's one sign-in; it completes through ProcessAuthentication.
    void SignIn();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<sdk::games::Achievement>& achievements);
    void SubmitScore(std::int64_t score);
    void UnlockAchivements(int index);

    static bool Authenticated();
};

}  // namespace rl
