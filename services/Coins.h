#pragma once
// Coins paid by the services' rewards: into the profile's balance, and the race screen's coin bar
// shows them at once.
#include "ads/JAllCalls.h"
#include "game/shell/GameData.h"

namespace rl {

inline void PayRewardCoins(int coins) {
    redline::GameData::AddCoins(coins);
    if (JAllCalls::onCoinsPaid) {
        auto fn = JAllCalls::onCoinsPaid;
        fn();
    }
}

}  // namespace rl
