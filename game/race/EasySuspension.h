#pragma once
// Keeps a car's wheel springs tuned to the mass they carry: stiffness from a natural
// frequency, damping from a damping ratio, the tyre forces applied at the height of the
// centre of mass (less a small shift), and the travel that lets the car rest at its
// springs' target position.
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
    std::vector<rl::Ref<rl::WheelCollider>> wheels_;
};

}  // namespace redline
