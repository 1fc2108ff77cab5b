/*
 * Reports achievements to the hub by their enum value's number.
 */
#include "game/race/Achievements.h"

#include "hub/JAllCalls.h"

namespace redline {

void Unlock(Achievement a) {
    rl::JAllCalls::UnlockAchivments(static_cast<int>(a));
}

}  // namespace redline
