/*
 * Drives an AI car by setting the torque and start ramp on its RearWheelDrive each frame, then
 * working out its progress.
 */
#include "game/race/CarAiController.h"

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/time.h"

namespace redline {

void CarAiController::Update() {
    // Costs nothing after the first change, since ChangeGearTo returns early for the engaged gear.
    ChangeGearTo(gare);
    RearWheelDrive* car = currentCar.get();
    GameManager* gm = GameManager::instance.get();
    if (!car || !gm) return;
    // A step may overshoot, 0.95 giving 1.05, and the next frame settles it at 1.
    if (gm->startGame) car->pushSpeed = car->pushSpeed < 1 ? car->pushSpeed + 0.1f : 1.0f;
    // A car standing on the finish point has the whole run behind it: the bar stays where it is.
    if (!car->finishpoint && car->curentdis > 0) distance = gm->totaldist / car->curentdis / 10;
}

void CarAiController::ChangeGearTo(int gear) {
    if (gear == currentGear) return;
    currentGear = gear;
    currentM = 0;
    // A gear outside the list gets zero torque instead of reading past its end.
    const bool known = gear >= 0 && static_cast<std::size_t>(gear) < gearSpeed.size();
    currentCarSpeed = known ? gearSpeed[static_cast<std::size_t>(gear)] : 0;
    if (RearWheelDrive* car = currentCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
    changegaretime = static_cast<float>(rl::Time::time());
}

void CarAiController::ChangeCarSpeed() {
    if (RearWheelDrive* car = currentCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
}

}  // namespace redline
