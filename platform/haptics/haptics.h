#pragma once
// Gamepad rumble. Without a window or a pad it does nothing.
namespace rl {

class Haptics {
public:
    static void Rumble(int milliseconds, float strength = 0.6f);

    // The window's side: the pads it opens and closes, as SDL names them (a device index when one
    // arrives, an instance id when it goes). Rumble reaches the open ones.
    static void PadAdded(int deviceIndex);
    static void PadRemoved(int instanceId);
    static void CloseAllPads();
};

}  // namespace rl
