#pragma once
// The game-services SDK, kept locally: the player's sign-in, achievements and leaderboards.
// Authenticate answers one frame later: success, or failure under `--services signin=fail`; the
// player stays signed in for the run, and the device remembers the player from then on (as a
// phone's game-services account stays on it). AuthenticateSilently signs a remembered player in
// again without asking (also one frame later, and failing under `signin=fail`); without one it
// fails at once, and nothing is traced. Achievement progress and the best score of each leaderboard
// are kept in the profile store (under "sdk.games."); reports without a signed-in player fail. The
// achievements and leaderboard screens are simple pages over the game (`achievementsPage`,
// `leaderboardPage`) closed by their `ClosePage` control; without a signed-in player they do not
// open. The achievements screen lists the achievements the game's maker described (their titles,
// as the game-services console holds them) with each one's state, and any other reported one by
// its identifier.
//
// Traced as `gameservices` {op, id, value}: op "authenticate" (id "silent" for a silent sign-in;
// value: signed in), "achievements"
// (a load; value: how many), "score" (id: the board; value: the score), "progress" (id: the
// achievement; value: its progress), "show" (id: "achievements" or "leaderboard"); a report that
// fails is traced with value null.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rl::sdk::games {

struct Achievement {
    std::string id;
    double percentCompleted = 0;
    bool completed() const { return percentCompleted >= 100.0; }
};

// An achievement as the game-services console describes it.
struct AchievementDescription {
    std::string id;
    std::string title;
};

class Social {
public:
    static bool Authenticated();
    static void Authenticate(std::function<void(bool success)> done);
    static void AuthenticateSilently(std::function<void(bool success)> done);
    // Whether the device remembers a player who signed in before.
    static bool RemembersPlayer();
    static void LoadAchievements(std::function<void(const std::vector<Achievement>&)> done);
    static void ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done);
    static void ReportProgress(const std::string& achievement, double progress,
                               std::function<void(bool)> done);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();

    // The maker's achievements, in the order the screen lists them (the console's side).
    static void Describe(std::vector<AchievementDescription> descriptions);

    // What is kept: every reported achievement and the best score of each board.
    static std::vector<Achievement> Achievements();
    static std::vector<std::pair<std::string, std::int64_t>> BestScores();

    // Services side: nobody is signed in.
    static void Start();
};

}  // namespace rl::sdk::games
