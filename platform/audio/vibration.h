#pragma once
// The device's one standard short vibration: a rumble of the connected gamepads (with a window;
// none headless), traced as `vibrate` {} in every case.
namespace rl {

class Vibration {
public:
    static void Vibrate();
};

}  // namespace rl
