/*
 * The whole timer is one delayed Destroy, queued on waking.
 */
#include "game/shell/DestroyInSec.h"

namespace redline {

void DestroyInSec::Awake() {
    Destroy(&gameObject(), kSeconds);
}

}  // namespace redline
