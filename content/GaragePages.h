#pragma once
// The garage's pages in the race scene: the start screen's menu (upgrade panel, car button,
// more-games button, profile name, daily reward panel), the car-selection page with its
// turntable of display cars, the store page, the two corner buttons, the coin bar's store button
// and the rate dialog. The menu controller `Menu` sits on the object "Menu".
#include <vector>

#include "content/RaceContent.h"

namespace rl {
class GameObject;
}

namespace redline {

class GameManager;
class Menu;

// One day of the daily reward's cycle: coins, or the next car not yet bought (coins when every
// car is).
struct DayReward {
    int coins = 0;
    bool nextCar = false;
};

// The day rewards of content/DailyReward.json ({"days": [{"coins": n} | {"car": "next", "coins": n},
// ...]}, four days); an error message on failure, and `out` is left alone.
std::optional<std::string> ParseDayRewards(const std::string& text, std::vector<DayReward>& out);
// Reads the file of `dir`; a missing or wrong file is logged and four days of coins stand in.
std::vector<DayReward> LoadDayRewards(const std::string& dir);

// The menu controller; build it before the pages that it shows and hides.
Menu* BuildMenu();
// The start screen's menu, laid out on the race controller's tap-to-play page.
void BuildStartMenu(GameManager& gm, const RaceContent& content, const std::vector<DayReward>& days);
// The car-selection page on `root` and the turntable in the world.
void BuildCarSelection(rl::GameObject* root, GameManager& gm, Menu& menu, const RaceContent& content);
// The store page on `root`.
void BuildStorePage(rl::GameObject* root, Menu& menu);
// The corner buttons and the coin bar's store button (the coin bar is built already).
void BuildMenuButtons(rl::GameObject* root, Menu& menu);
// The rate dialog on `root`.
void BuildRateDialog(rl::GameObject* root, GameManager& gm);

}  // namespace redline
