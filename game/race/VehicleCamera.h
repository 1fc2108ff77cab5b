#pragma once
// The follow camera: eases its pitch and yaw towards the car's (plus an offset), sits
// `distance` behind the look point above the car, and pulls in when something in
// `lineOfSightMask` blocks the view. C steps through fixed views and back.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace redline {

class VehicleCamera : public rl::Component {
public:
    rl::Ref<rl::GameObject> target;
    float smooth = 0.3f;  // seconds
    float distance = 5;
    float height = 1;
    float Angle = 20;   // degrees of pitch added to the car's
    float Angley = 20;  // degrees of yaw added to the car's
    int lineOfSightMask = 0;
    std::vector<rl::Ref<rl::GameObject>> cameraSwitchView;
    int Switch = 0;  // 0: follow; n: fixed view n
    float yVelocity = 0;
    float xVelocity = 0;

    // The fixed views a car carries: its children named "CameraView1", "CameraView2", ... in order.
    static std::vector<rl::Ref<rl::GameObject>> ViewsOn(const rl::GameObject& car);

    void LateUpdate() override;
    // How far the camera can stand from `from` along `direction` before the view is blocked.
    float AdjustLineOfSight(rl::Vec3 from, rl::Vec3 direction);

private:
    // The car's pitch and heading while it stands on its wheels. A car on its side or roof (a
    // wreck) has no heading to follow: the camera keeps the last one and looks on at the car.
    bool heldAngles_ = false;
    rl::Ref<rl::GameObject> heldFor_;
    float carPitch_ = 0;
    float carYaw_ = 0;
};

}  // namespace redline
