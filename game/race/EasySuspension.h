#pragma once
// Keeps a car's wheel springs tuned to the mass they carry: stiffness from a natural
// frequency, damping from a damping ratio, the tyre forces applied at the height of the
// centre of mass (less a small shift), and the travel that lets the car rest at its
// springs' target position.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class WheelCollider;
}

namespace redline {

class EasySuspension : public rl::Component {
public:
    float naturalFrequency = 10;
    float dampingRatio = 0.8f;
    float forceShift = 0.03f;
    bool setSuspensionDistance = true;

    void Start() override;  // collects the wheel colliders among the children, as the car has them
    void Update() override;

private:
    // A wheel's tuning as last worked out, and the figures it was worked out from (compared bit
    // for bit, so a reused tuning is exactly the one working it out again would give).
    struct Tuning {
        std::uint32_t sprung = 0, frequency = 0, damping = 0, gravity = 0, target = 0;
        bool known = false;
        float spring = 0, damper = 0, travel = 0;
    };
    std::vector<rl::Ref<rl::WheelCollider>> wheels_;
    std::vector<Tuning> tuning_;  // one per wheel
};

}  // namespace redline
