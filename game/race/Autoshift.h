#pragma once
// The autoshift driver aid: `call autoshift on|off|toggle|at FRACTION` (key A in the window). While on,
// whenever the speed the dial shows reaches 95% of the engaged gear's top speed (Pro: the engine
// 95% of its rev limit) it clicks the next gear's control (ChangeGearTo1 .. ChangeGearTo5) through
// the input stream, exactly as a player's tap would arrive. `at FRACTION` shifts at that fraction
// of the gear's top speed instead (Pro: of the gear's best shift point, the middle of its green
// window: `at 1` shifts perfectly, `at 0.6` at 60% of each window).
namespace redline {

class Autoshift {
public:
    static constexpr float kShiftAt = 0.95f;
    // The fraction of the top speed at which it shifts; `autoshift at FRACTION` sets it (a way to
    // drive a race as a hasty player would).
    static inline float shiftAt = kShiftAt;
    // `at FRACTION` was given (Pro shifts at the window's fraction, not at 95% of the rev limit).
    static inline bool fractionSet = false;

    static void RegisterCommand();
    static bool enabled();
    static void SetEnabled(bool on);
    // One look at the race: pushes the click when it is due. Runs once a frame while enabled.
    static void Step();
};

}  // namespace redline
