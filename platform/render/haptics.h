#pragma once
// Gamepad rumble. Without a window or a pad it does nothing.
namespace rl {

class Haptics {
public:
    static void Rumble(int milliseconds, float strength = 0.6f);
};

}  // namespace rl
