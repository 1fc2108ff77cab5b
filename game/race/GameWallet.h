#pragma once
// The game's wallet for the services' rewards: pays into the profile's coin balance, and the race
// screen's coin bar (while the game scene's controller exists) shows the new balance at once.
#include "services/Wallet.h"

namespace redline {

class GameWallet : public rl::Wallet {
public:
    void Pay(int coins) override;
    void Earn(int coins, std::string_view source) override;
};

}  // namespace redline
