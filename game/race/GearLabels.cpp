/*
 * Repaints the gate's labels only on a frame where the gear differs from the one last shown;
 * without a race controller the gear counts as 0.
 */
#include "game/race/GearLabels.h"

#include "game/race/GameManager.h"
#include "platform/ui/text.h"

namespace redline {

void GearLabels::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    const int gear = gm ? gm->currentGear : 0;
    if (gear == shown_) return;
    shown_ = gear;
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (rl::Text* t = labels[k].get()) t->color = static_cast<int>(k) == gear ? engaged : idle;
}

}  // namespace redline
