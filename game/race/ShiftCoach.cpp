/*
 * Turns a shift's gear and speed into a cue and a time lost, and a race's records into lines of
 * text. In DriveModel, Judge passes the fraction from Judged to the Classic or the Pro thresholds,
 * while LostSeconds sums the difference between two gears' NetForce from the shift speed to
 * PerfectSpeed. Nothing is kept between calls, so the answers depend only on the arguments and the
 * model's fields, which must describe the car before the first question.
 */
#include "game/race/ShiftCoach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace redline {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kClassicGoodFrom = 0.85f, kClassicPerfectFrom = 0.93f, kClassicPerfectTo = 0.97f;
constexpr double kLaunchPerfect = 0.15, kLaunchGood = 0.4;
constexpr int kSteps = 48;  // of the integral over the speed

}  // namespace

const char* CueName(Cue cue) {
    switch (cue) {
        case Cue::Perfect:
            return "PERFECT";
        case Cue::Good:
            return "GOOD";
        case Cue::Early:
            return "EARLY";
        case Cue::Late:
            return "LATE";
    }
    // Reached only by a value outside the four enumerators; it keeps every path returning a
    // string.
    return "GOOD";
}

Cue ClassicCue(float f) {
    // The tests run from the top down, so each needs one bound: 0.95 stops at Perfect, 0.90 falls
    // through to Good, and exactly 0.97 is still Perfect.
    if (f > kClassicPerfectTo) return Cue::Late;
    if (f >= kClassicPerfectFrom) return Cue::Perfect;
    if (f >= kClassicGoodFrom) return Cue::Good;
    return Cue::Early;
}

Cue ProCue(const ShiftWindow& w, float x) {
    if (x > w.hi) return Cue::Late;
    if (x < w.lo) return Cue::Early;
    if (x >= w.perfectLo && x <= w.perfectHi) return Cue::Perfect;
    return Cue::Good;
}

Cue LaunchCue(double seconds) {
    // The scale is lopsided: 0.2 s after the start is Good, but 0.2 s before it is Early, with no
    // Good band on that side.
    if (seconds < -kLaunchPerfect) return Cue::Early;
    if (seconds <= kLaunchPerfect) return Cue::Perfect;
    if (seconds <= kLaunchGood) return Cue::Good;
    return Cue::Late;
}

float DriveModel::NetForce(int gear, float speed) const {
    float torque = 0;
    if (handling == Handling::Pro)
        torque = pro.WheelTorque(gear, speed, 1);
    else if (gear >= 1 && gear < gears())
        torque = classicTorque * static_cast<float>(gearSpeed[static_cast<std::size_t>(gear)]);
    // The weight is shared evenly by all wheels. With the defaults each carries 1000 * 9.81 / 4 =
    // 2452.5 N, so grip 1.6 caps a wheel at 3924 N and the two driven ones at 7848 N, however high
    // the torque.
    const float load = mass * kGravity / static_cast<float>(std::max(1, wheels));
    const float pull =
        std::min(torque / std::max(0.01f, radius), grip * load) * static_cast<float>(drivenWheels);
    return pull - drag * mass * speed;
}

float DriveModel::PerfectSpeed(int gear) const {
    if (gear < 1 || gear >= gears()) return 0;
    if (handling == Handling::Pro) return pro.Window(gear).best * pro.top[static_cast<std::size_t>(gear)];
    // Aims at the middle of the Perfect band. Dial units are ten to the m/s, so a gear speed of
    // 100 gives 9.5 m/s, which Judged turns back into 0.95.
    return 0.95f * static_cast<float>(gearSpeed[static_cast<std::size_t>(gear)]) / 10.0f;
}

float DriveModel::Judged(int gear, float speed) const {
    if (gear < 1 || gear >= gears()) return 0;
    if (handling == Handling::Pro) return pro.Fraction(gear, speed);
    const int top = gearSpeed[static_cast<std::size_t>(gear)];
    return top > 0 ? speed * 10 / static_cast<float>(top) : 0.0f;
}

Cue DriveModel::Judge(int gear, float speed) const {
    const float judged = Judged(gear, speed);
    return handling == Handling::Pro ? ProCue(pro.Window(gear), judged) : ClassicCue(judged);
}

double DriveModel::LostSeconds(int gear, float speed, double limiterSeconds) const {
    // Neutral and the last gear have no shift up to weigh.
    if (gear < 1 || gear + 1 >= gears()) return 0;
    const float best = PerfectSpeed(gear);
    const bool early = speed < best;
    float from = early ? speed : best;
    float to = early ? best : speed;
    if (handling == Handling::Pro)  // past the limit the drive is cut: the limiter's seconds count
        to = std::min(to, pro.top[static_cast<std::size_t>(gear)] * 0.995f);
    double lost = 0;
    if (to > from) {
        // A gear that can hardly speed the car up counts as a slow one, not an endless one.
        const float floor = 0.02f * mass * kGravity;
        // Time per unit of speed is mass over force, so a weaker pull makes a larger value.
        auto secondsPerSpeed = [&](int g, float v) { return mass / std::max(floor, NetForce(g, v)); };
        const float dv = (to - from) / kSteps;
        for (int i = 0; i <= kSteps; ++i) {
            const float v = from + dv * static_cast<float>(i);
            const double step = secondsPerSpeed(gear + 1, v) - secondsPerSpeed(gear, v);
            // Trapezoid rule: 49 points span 48 intervals, and the two end points count half.
            lost += (i == 0 || i == kSteps ? 0.5 : 1.0) * step * dv;
        }
        // Each step is the next gear's time less this gear's. A late shift stayed in this gear
        // instead, so its loss is the opposite sign.
        if (!early) lost = -lost;
    }
    if (!early) lost += limiterSeconds;
    return std::clamp(lost, -10.0, 10.0);
}

int ShiftReport::TotalLostMs() const {
    int total = launch.made ? launch.lostMs : 0;
    // Shifts that gained time pull the sum down: 40, 35 and -120 give -45.
    for (const ShiftRecord& s : shifts) total += s.lostMs;
    return total;
}

std::string LostText(int ms) {
    char buf[32];
    // The unit changes at a full second in either direction: 999 gives "+999 ms", -1240 gives
    // "-1.24 s".
    if (std::abs(ms) >= 1000)
        std::snprintf(buf, sizeof buf, "%+.2f s", ms / 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%+d ms", ms);
    return buf;
}

std::vector<std::string> ShiftReport::Lines() const {
    std::vector<std::string> lines;
    if (launch.made)
        lines.push_back(std::string("LAUNCH  ") + CueName(launch.cue) + "  " + LostText(launch.lostMs));
    // The record holds the gear shifted into, so gear 2 is printed as "1-2".
    for (const ShiftRecord& s : shifts)
        lines.push_back(std::to_string(s.gear - 1) + "-" + std::to_string(s.gear) + "  " + CueName(s.cue) +
                        "  " + LostText(s.lostMs));
    return lines;
}

}  // namespace redline
