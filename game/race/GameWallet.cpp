#include "game/race/GameWallet.h"

#include "game/race/GameManager.h"
#include "game/shell/GameData.h"

namespace redline {

void GameWallet::Pay(int coins) {
    GameData::AddCoins(coins);
    if (GameManager* gm = GameManager::instance.alive()) {
        gm->coinsval = "+";
        gm->UpgradeCurrency();
    }
}

}  // namespace redline
