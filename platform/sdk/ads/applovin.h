#pragma once
// The sandbox "Applovin" rewarded-video plugin: it only delivers event texts ("LOADEDREWARDED",
// "REWARDAPPROVEDINFO", ...) to the receiver that the game set. Scripts and tests make the events
// (`call applovin EVENT`). A delivery that the receiver turns into a reward is traced as `ad`
// {network "Applovin", kind "rewarded", op "reward", ok true}; any other as ok false.
#include <functional>
#include <string>

namespace rl::sdk::applovin {

class Plugin {
public:
    // Returns true when the event granted a reward.
    using Receiver = std::function<bool(const std::string& event)>;
    static void SetReceiver(Receiver receiver);
    // False when no receiver is set.
    static bool Deliver(const std::string& event);
};

}  // namespace rl::sdk::applovin
