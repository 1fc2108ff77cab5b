#pragma once
// A second follow camera: eases towards a point offset from the car (another offset while the
// car boosts) and looks at the car.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace redline {

class PlayerCam : public rl::Component {
public:
    rl::Ref<rl::GameObject> player;
    rl::Ref<rl::GameObject> camTransform;  // not read
    rl::Vec3 Offset{0, 2.5f, -7};
    float SmoothTime = 0.3f;
    rl::Vec3 Camturn{3, 2, -6};
    rl::Vec3 velocity;

    void LateUpdate() override;
};

// A rotation whose forward axis points along `direction`, kept upright.
rl::Quat LookRotation(rl::Vec3 direction);

}  // namespace redline
