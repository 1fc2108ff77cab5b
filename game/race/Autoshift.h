#pragma once
// The autoshift driver aid: `call autoshift on|off|toggle|at FRACTION` (key A in the window). While on,
// whenever the speed the dial shows reaches 95% of the engaged gear's top speed it clicks the
// next gear's control (ChangeGearTo1 .. ChangeGearTo5) through the input stream, exactly as a
// player's tap would arrive.
namespace redline {

class Autoshift {
public:
    static constexpr float kShiftAt = 0.95f;
    // The fraction of the top speed at which it shifts; `autoshift at FRACTION` sets it (a way to
    // drive a race as a hasty player would).
    static inline float shiftAt = kShiftAt;

    static void RegisterCommand();
    static bool enabled();
    static void SetEnabled(bool on);
    // One look at the race: pushes the click when it is due. Runs once a frame while enabled.
    static void Step();
};

}  // namespace redline
