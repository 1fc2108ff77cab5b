/*
 * Turns a gear and a road speed into engine speed and wheel torque, and finds each gear's shift
 * window in advance. Make fills in the engine, gear tops and torque first, because its search
 * calls WheelTorque on the box it is building. The windows are not updated afterwards: other
 * tuning needs a new Make.
 */
#include "game/race/ProEngine.h"

#include <algorithm>
#include <cmath>

namespace redline {

float ProEngine::Curve(float x) const {
    if (curve.empty()) return 1;
    if (x <= curve.front().first) return curve.front().second;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const auto& [x1, y1] = curve[i];
        if (x <= x1) {
            const auto& [x0, y0] = curve[i - 1];
            // At 0.55, between (0.5, 0.9) and (0.6, 0.98), this gives 0.94. Two points at the same
            // fraction would divide by zero, so the second one's share is taken.
            return x1 > x0 ? y0 + (y1 - y0) * (x - x0) / (x1 - x0) : y1;
        }
    }
    return curve.back().second;
}

ProGearbox ProGearbox::Make(const ProEngine& engine, std::vector<float> top, float torque) {
    ProGearbox box;
    box.engine = engine;
    box.top = std::move(top);
    box.torque = torque;
    box.windows.assign(box.top.size(), ShiftWindow{});
    // A gear's best shift point: the first engine speed, from the middle of the band up, at which
    // the next gear pulls as hard at the same road speed; the limit when it never does.
    constexpr float kFrom = 0.5f, kStep = 0.001f;
    // Keeps the windows below the red zone: with a red line of 0.97 and a best point of 0.93, hi
    // is 0.965 instead of 0.99.
    const float last = engine.redLine - 0.005f;
    for (int g = 1; g + 1 < box.gears(); ++g) {
        if (!(box.top[static_cast<std::size_t>(g)] > 0)) continue;
        float best = last;
        for (float x = kFrom; x <= last; x += kStep) {
            const float v = x * box.top[static_cast<std::size_t>(g)];
            if (box.WheelTorque(g, v, 1) <= box.WheelTorque(g + 1, v, 1)) {
                best = x;
                break;
            }
        }
        ShiftWindow& w = box.windows[static_cast<std::size_t>(g)];
        w.best = best;
        w.lo = best - engine.window;
        w.hi = std::min(best + engine.window, last);
        w.perfectLo = best - engine.perfect;
        w.perfectHi = std::min(best + engine.perfect, last);
    }
    return box;
}

float ProGearbox::Fraction(int gear, float speed) const {
    if (gear <= 0 || gear >= gears() || !(top[static_cast<std::size_t>(gear)] > 0)) return engine.idle;
    const float x = speed / top[static_cast<std::size_t>(gear)];
    // There is no upper cap, so a car faster than the gear's top reads above 1.
    return std::max(x, gear == 1 ? engine.launch : engine.idle);
}

float ProGearbox::WheelTorque(int gear, float speed, float ramp) const {
    if (gear <= 0 || gear >= gears()) return 0;
    const float vTop = top[static_cast<std::size_t>(gear)];
    if (!(vTop > 0) || speed >= vTop) return 0;
    const float x = Fraction(gear, speed);
    // With refSpeed 7 and gearFactor 0.2, a gear with a top of 14 m/s gets about 0.87 of the
    // torque.
    return torque * engine.Curve(x) * std::pow(engine.refSpeed / vTop, engine.gearFactor) * ramp;
}

const ShiftWindow& ProGearbox::Window(int gear) const {
    // Static, so that the returned reference stays valid.
    static const ShiftWindow none;
    return gear >= 0 && gear < static_cast<int>(windows.size()) ? windows[static_cast<std::size_t>(gear)]
                                                                : none;
}

bool ProGearbox::InRedZone(int gear, float speed) const {
    // Neutral and the top gear are never in the red zone.
    return gear >= 1 && gear + 1 < gears() && Fraction(gear, speed) >= engine.redLine;
}

}  // namespace redline
