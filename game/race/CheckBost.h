#pragma once
// The boost meter on the boost page: every tap anywhere adds 0.2 to its slider.
#include "platform/core/component.h"

namespace redline {

class CheckBost : public rl::Component {
public:
    static constexpr float kPerTap = 0.2f;
    float bostval = 0;  // the meter's value after the latest tap

    void Update() override;
};

}  // namespace redline
