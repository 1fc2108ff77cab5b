#pragma once
// The Pro handling's engine and gearbox. The engine speed follows the car's speed through the
// engaged gear: a gear's top speed on the dial is its rev limit. The engine's torque over its
// speed is a curve with a peak and a falling top; each gear multiplies it (a lower gear more), so
// that a shift too early drops the engine below its band, a shift too late runs it on the limiter
// (which cuts the drive), and one shift point per gear is best: where the next gear would pull as
// hard as this one. The green window of a gear lies around that point.
//
// Engine speeds are fractions of the rev limit (0..1); `revLimit` turns them into rpm for the
// rev counter and the trace. Speeds are m/s, torques N·m at each driven wheel.
#include <utility>
#include <vector>

namespace redline {

// The engine as the tuning data describes it (CarsData.json "pro"); one for every car, raised by
// the car's torque and its engine level.
struct ProEngine {
    float revLimit = 8000;    // rpm at the top of each gear's scale
    float redLine = 0.97f;    // from here to the limit the rev counter's red zone (5 s there wrecks)
    float idle = 0.12f;       // the slowest the engine runs
    float launch = 0.55f;     // in first gear the clutch slips to keep the engine at least here
    float torque = 1300;      // at the curve's peak, in a gear whose top speed is `refSpeed`
    float refSpeed = 7;       // m/s (70 on the dial)
    float gearFactor = 0.2f;  // a gear's torque goes as (refSpeed / its top speed) ^ gearFactor
    float window = 0.06f;     // half the green window's width around the best shift point
    float perfect = 0.025f;   // half the width of its perfect middle
    // (fraction, share of the peak torque), by rising fraction; straight lines between the points,
    // flat beyond the ends.
    std::vector<std::pair<float, float>> curve = {{0.1f, 0.3f},  {0.2f, 0.45f}, {0.3f, 0.62f}, {0.4f, 0.78f},
                                                  {0.5f, 0.9f},  {0.6f, 0.98f}, {0.7f, 1.0f},  {0.8f, 0.95f},
                                                  {0.9f, 0.82f}, {1.0f, 0.62f}};

    // The curve's share of the peak torque at an engine speed.
    float Curve(float fraction) const;
};

// A gear's green window, fractions of the rev limit: shifting up inside [lo, hi] is GOOD, inside
// [perfectLo, perfectHi] PERFECT; `best` is the point where the next gear pulls as hard.
struct ShiftWindow {
    float lo = 0, hi = 0, perfectLo = 0, perfectHi = 0, best = 0;
};

// The gearbox of one car at its levels.
struct ProGearbox {
    ProEngine engine;
    std::vector<float> top;  // per gear: m/s at the rev limit (gear 0, neutral: 0)
    float torque = 0;        // the curve's peak torque in a gear of `refSpeed`: engine x car x level
    std::vector<ShiftWindow> windows;  // per gear; the top gear's is empty (there is no next gear)

    // Builds the windows from the engine and the gear tops.
    static ProGearbox Make(const ProEngine& engine, std::vector<float> top, float torque);

    int gears() const { return static_cast<int>(top.size()); }
    // The engine speed at `speed` in `gear`, a fraction of the rev limit: the idle in neutral and
    // never below it; in first gear never below the launch (the clutch slips).
    float Fraction(int gear, float speed) const;
    // The torque at each driven wheel in `gear` at `speed`, times `ramp` (the start ramp, 0..1);
    // nothing in neutral, nothing at or past the rev limit (the limiter cuts the drive).
    float WheelTorque(int gear, float speed, float ramp) const;
    // The window of `gear` (an empty one for the top gear and neutral).
    const ShiftWindow& Window(int gear) const;
    bool InRedZone(int gear, float speed) const;
};

}  // namespace redline
