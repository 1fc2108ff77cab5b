/*
 * Pay is Earn with the source "other", and Earn credits the profile before it looks for a live
 * race controller to refresh.
 */
#include "game/race/GameWallet.h"

#include "game/race/GameManager.h"
#include "game/shell/GameData.h"

namespace redline {

void GameWallet::Pay(int coins) {
    Earn(coins, "other");
}

void GameWallet::Earn(int coins, std::string_view source) {
    GameData::EarnCoins(coins, source);
    if (GameManager* gm = GameManager::instance.alive()) {
        gm->coinsval = "+";
        gm->UpgradeCurrency();
    }
}

}  // namespace redline
