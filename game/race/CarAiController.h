#pragma once
// The driver of an AI car: one fixed gear from the start signal to the end, the same start ramp as
// the player's car but no power ramp, no boost. Reports its progress for its progress bar. The car
// also carries a RearWheelDrive with `isai` set, which does the wheels and the zones.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace redline {

class RearWheelDrive;

class CarAiController : public rl::Component {
public:
    std::vector<int> gearSpeed;  // torque of each gear
    int gare = 0;                // the gear this car drives in
    float changegaretime = 0;    // game clock at the latest gear change
    float distance = 1;          // progress shown on the car's bar
    int currentM = 0;
    rl::Ref<RearWheelDrive> currentCar;
    int currentCarSpeed = 0;  // torque of the engaged gear
    int currentGear = 0;
    rl::Ref<rl::GameObject> moveTo;
    std::string name;  // the display name given at set-up
    float curentdis = 0;
    // The Pro handling: the car runs its gearbox through the gears, shifting up once the engine
    // reaches this share of the gear's best shift point (its level's skill).
    float proSkill = 0.9f;

    void Update() override;
    void FixedUpdate() override;
    void ChangeGearTo(int gear);
    void ChangeCarSpeed();
};

}  // namespace redline
