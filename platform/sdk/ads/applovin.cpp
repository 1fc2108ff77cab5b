#include "platform/sdk/ads/applovin.h"

#include "platform/core/trace.h"

namespace rl::sdk::applovin {
namespace {
Plugin::Receiver& R() {
    static Plugin::Receiver r;
    return r;
}
}  // namespace

void Plugin::SetReceiver(Receiver receiver) {
    R() = std::move(receiver);
}

bool Plugin::Deliver(const std::string& event) {
    Receiver r = R();
    if (!r) return false;
    const bool granted = r(event);
    Trace::Emit("ad", {{"network", "Applovin"}, {"kind", "rewarded"}, {"op", "reward"}, {"ok", granted}});
    return true;
}

}  // namespace rl::sdk::applovin
