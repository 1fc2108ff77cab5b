#pragma once
// The game-services SDK, kept locally: the player's sign-in, achievements and leaderboards.
// Authenticate answers one frame later: success, or failure under `--services signin=fail`; the
// player stays signed in for the run. Achievement progress and the best score of each leaderboard
// are kept in the profile store (under "sdk.games."); reports without a signed-in player fail. The
// achievements and leaderboard screens are simple pages over the game (`achievementsPage`,
// `leaderboardPage`) closed by their `ClosePage` control; without a signed-in player they do not open.
//
// Traced as `gameservices` {op, id, value}: op "authenticate" (value: signed in), "achievements"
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

class Social {
public:
    static bool Authenticated();
    static void Authenticate(std::function<void(bool success)> done);
    static void LoadAchievements(std::function<void(const std::vector<Achievement>&)> done);
    static void ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done);
    static void ReportProgress(const std::string& achievement, double progress,
                               std::function<void(bool)> done);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();

    // What is kept: every reported achievement and the best score of each board.
    static std::vector<Achievement> Achievements();
    static std::vector<std::pair<std::string, std::int64_t>> BestScores();

    // Services side: nobody is signed in.
    static void Start();
};

}  // namespace rl::sdk::games
