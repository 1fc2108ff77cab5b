#pragma once
// Turns the event texts of the "Applovin" rewarded-video plugin into rewards.
#include <string>

#include "platform/core/component.h"

namespace rl {

class JRewardVideoHandler : public Component {
public:
    static inline Ref<JRewardVideoHandler> instance;
    bool isLoaded = false;

    void Awake() override;
    void OnDestroy() override;
    // Returns whether the event granted a reward (JAllCalls.CallBackVideo was called).
    bool onAppLovinEventReceived(const std::string& ev);
};

}  // namespace rl
