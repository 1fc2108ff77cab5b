#pragma once
// The player's coins as the services see them. The rewards (the sign-in, a share, the channel, a
// watched video) are paid into the wallet that the game registers in the run context, so the
// services know nothing of the profile that keeps the balance or of the screens that show it.
// Without a registered wallet a reward pays nothing.
#include <memory>

namespace rl {

class Wallet {
public:
    virtual ~Wallet() = default;
    // Adds `coins` to the player's balance (and shows the new balance where the game shows it).
    virtual void Pay(int coins) = 0;

    // The current run context's wallet; nullptr while none is registered.
    static Wallet* Current();
    // Makes `wallet` the current run context's wallet (replacing any before it); it goes with the
    // context.
    static void Register(std::unique_ptr<Wallet> wallet);
};

// Pays a reward into the run's wallet.
inline void PayRewardCoins(int coins) {
    if (Wallet* w = Wallet::Current()) w->Pay(coins);
}

}  // namespace rl
