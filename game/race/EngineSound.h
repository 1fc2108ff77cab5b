#pragma once
// The player's engine, heard: from the tap to play to a result page (or the wreck, which blows it)
// its pitch follows the rev counter, its load the throttle (full in gear from the start signal on,
// idle in neutral and before it) and it stutters on the limiter.
#include "platform/core/component.h"

namespace rl {
class EngineVoice;
}

namespace redline {

class EngineSound : public rl::Component {
public:
    static constexpr float kIdleHz = 32, kLimitHz = 290;  // the firing pitch at idle and at the limit

    void Start() override;
    void LateUpdate() override;

private:
    rl::EngineVoice* voice_ = nullptr;
};

}  // namespace redline
