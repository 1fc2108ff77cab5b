/*
 * On the frame of a press, raises the slider on its own object and asks the race controller to
 * vibrate; without a slider the tap does nothing.
 */
#include "game/race/CheckBost.h"

#include "game/race/GameManager.h"
#include "platform/core/gameobject.h"
#include "platform/core/input.h"
#include "platform/ui/slider.h"

namespace redline {

void CheckBost::Update() {
    if (!rl::Input::GetMouseButtonDown(0)) return;
    rl::Slider* slider = gameObject().GetComponent<rl::Slider>();
    if (!slider) return;
    slider->SetValue(slider->value() + kPerTap);
    bostval = slider->value();
    if (GameManager* gm = GameManager::instance.get()) gm->Handlevibrate();
}

}  // namespace redline
