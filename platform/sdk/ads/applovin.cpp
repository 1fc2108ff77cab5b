/*
 * Keeps the game's receiver in the current context, so it lasts across calls, and hands it event
 * texts synchronously, tracing whether the receiver granted a reward.
 */
#include "platform/sdk/ads/applovin.h"

#include "platform/core/context.h"
#include "platform/core/trace.h"

namespace rl::sdk::applovin {
namespace {
struct ReceiverState {
    Plugin::Receiver receiver;
};
Plugin::Receiver& R() {
    return Context::Current().Service<ReceiverState>().receiver;
}
}  // namespace

void Plugin::SetReceiver(Receiver receiver) {
    R() = std::move(receiver);
}

bool Plugin::Deliver(const std::string& event) {
    // Copied, so a receiver that sets another one while it runs does not destroy itself.
    Receiver r = R();
    if (!r) return false;
    const bool granted = r(event);
    Trace::Emit("ad", {{"network", "Applovin"}, {"kind", "rewarded"}, {"op", "reward"}, {"ok", granted}});
    return true;
}

}  // namespace rl::sdk::applovin
