#pragma once
// The game's five achievements, by the game services' index (the identifiers are the deployment
// settings `googleAchievementIDs`, in this order). Each is reported whenever it is earned again;
// the game services keep the first unlock, and drop reports of a player who is not signed in.
#include <array>
#include <string_view>

namespace redline {

enum class Achievement {
    FirstWin = 0,   // a race won
    Level5 = 1,     // level 5 reached
    FirstCar = 2,   // a car bought in the garage
    FullBoost = 3,  // the boost fired from a full meter
    CleanRace = 4,  // a race won without the needle in the red zone
};

// What the achievements screen calls them, in index order.
inline constexpr std::array<std::string_view, 5> kAchievementTitles = {
    "First win: win a race", "Level 5: reach level 5", "First car: buy a car",
    "Full boost: fire a full boost meter", "Clean race: win out of the red"};

void Unlock(Achievement a);

}  // namespace redline
