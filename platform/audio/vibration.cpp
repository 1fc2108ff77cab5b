/*
 * Emits the trace event first, then asks for the gamepad rumble.
 */
#include "platform/audio/vibration.h"

#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"

namespace rl {

void Vibration::Vibrate() {
    Trace::Emit("vibrate", {});
    Haptics::Rumble(400, 0.6f);
}

}  // namespace rl
