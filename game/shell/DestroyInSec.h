#pragma once
// Removes its own object 2 seconds of game time after the object is made (sound effects, short
// lived effects).
#include "platform/core/component.h"

namespace redline {

class DestroyInSec : public rl::Component {
public:
    static constexpr double kSeconds = 2;
    void Awake() override;
};

}  // namespace redline
