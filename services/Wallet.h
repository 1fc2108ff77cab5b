#pragma once
// The player's coins as the services see them. The rewards (the sign-in, a share, the channel, a
// watched video) are paid into the wallet that the game registers in the run context, so the
// services know nothing of the profile that keeps the balance or of the screens that show it.
// Without a registered wallet a reward pays nothing.
#include <memory>
#include <string_view>

namespace rl {

class Wallet {
public:
    virtual ~Wallet() = default;
    // Adds `coins` to the player's balance (and shows the new balance where the game shows it).
    virtual void Pay(int coins) = 0;
    // The same, saying where the coins come from ("daily", "video", "share", "channel", "signin"),
    // for a wallet that reports what the player earns.
    virtual void Earn(int coins, std::string_view source) {
        (void)source;
        Pay(coins);
    }

    // The current run context's wallet; nullptr while none is registered.
    static Wallet* Current();
    // Makes `wallet` the current run context's wallet (replacing any before it); it goes with the
    // context.
    static void Register(std::unique_ptr<Wallet> wallet);
};

// Pays a reward into the run's wallet.
inline void PayRewardCoins(int coins, std::string_view source) {
    if (Wallet* w = Wallet::Current()) w->Earn(coins, source);
}

}  // namespace rl
