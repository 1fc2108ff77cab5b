/*
 * Drives an AI car by writing into its RearWheelDrive. Update engages the fixed gear, ramps the
 * push after the start signal and works out the progress figure, while FixedUpdate moves a Pro car
 * up through its gearbox.
 */
#include "game/race/CarAiController.h"

#include <algorithm>

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"

namespace redline {

void CarAiController::Update() {
    ChangeGearTo(gare);
    RearWheelDrive* car = currentCar.get();
    GameManager* gm = GameManager::instance.get();
    if (!car || !gm) return;
    // Steps of 0.1 bring the push from 0 to full in about ten frames; a step that lands past 1 is
    // set back to 1 on the next.
    if (gm->startGame) car->pushSpeed = car->pushSpeed < 1 ? car->pushSpeed + 0.1f : 1.0f;
    // A car standing on the finish point has the whole run behind it: the bar stays where it is.
    if (!car->finishpoint && car->curentdis > 0) distance = gm->totaldist / car->curentdis / 10;
}

void CarAiController::FixedUpdate() {
    RearWheelDrive* car = currentCar.get();
    GameManager* gm = GameManager::instance.get();
    if (!car || !gm || !car->proMode || !gm->startGame || gm->destroy || car->finishpoint) return;
    const int gear = std::max(1, car->proGear);
    car->proGear = gear;
    if (gear + 1 >= car->pro.gears()) return;
    rl::Rigidbody* body = car->rigid.get();
    const float speed = body ? body->velocity().Length() : 0.0f;
    // With a skill of 0.9 and a best point of 0.8 the shift comes at 0.72. The cap keeps a high
    // skill's shift point below the red line.
    const float at = std::min(proSkill * car->pro.Window(gear).best, car->pro.engine.redLine - 0.01f);
    if (car->pro.Fraction(gear, speed) >= at) car->proGear = gear + 1;
}

// Update calls this each frame, so the early return keeps changegaretime at the last real change.
// A gear outside gearSpeed gets zero torque.
void CarAiController::ChangeGearTo(int gear) {
    if (gear == currentGear) return;
    currentGear = gear;
    currentM = 0;
    const bool known = gear >= 0 && static_cast<std::size_t>(gear) < gearSpeed.size();
    currentCarSpeed = known ? gearSpeed[static_cast<std::size_t>(gear)] : 0;
    if (RearWheelDrive* car = currentCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
    changegaretime = static_cast<float>(rl::Time::time());
}

void CarAiController::ChangeCarSpeed() {
    if (RearWheelDrive* car = currentCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
}

}  // namespace redline
