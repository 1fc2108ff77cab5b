/*
 * Races every setup of a grid first, then compares neighbouring results and counts where a
 * stronger setup did worse. Results lie in two maps keyed by setup: a cell for each tap count, and
 * one finish time taken from the race without taps. The comparisons read only these maps, so the
 * racing has to be done before the first of them. Neighbours go by position in the grid's lists,
 * so cars and boosters must be listed from weaker to stronger.
 */
#include "tools/Sweep.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "tools/RaceProbe.h"

namespace redline::probe {

namespace {

constexpr int kTopZone = 50;             // the last reward zone of every level
constexpr double kLevelOneMargin = 0.3;  // s a dearer car gains on level 1 at least

struct Cell {
    bool complete = false;
    int zone = -1;
    int reward = 0;
};

// The arguments pass through C varargs, so they must be plain numbers that match the format; text
// beyond 159 characters is cut off.
std::string Format(const char* fmt, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

SweepBreaks Sweep(const SweepGrid& g) {
    SweepBreaks out;
    // (level, car, engine, booster, taps) → the race; (level, car, engine, booster) → finish time
    std::map<std::tuple<int, int, int, int, int>, Cell> cell;
    std::map<std::tuple<int, int, int, int>, double> finish;
    for (int l : g.levels)
        for (int c : g.cars)
            for (int e : g.engines)
                for (int b : g.boosters)
                    for (int t = 0; t <= g.maxTaps; ++t) {
                        // Fields not named here keep their defaults, seed and handling among them,
                        // so two races differ only in the grid's values.
                        const RaceRun r = Race({.car = c, .engine = e, .booster = b, .level = l, .taps = t});
                        ++out.races;
                        cell[{l, c, e, b, t}] = {r.complete, r.complete ? r.lastZone : -1,
                                                 r.complete ? r.reward : 0};
                        // Taps come after the finish line, so the race without them gives the
                        // time. An unfinished race counts as 1e9 s, slower than any real one.
                        if (t == 0) finish[{l, c, e, b}] = r.finished ? r.finishTime : 1e9;
                    }
    // The only place a counter grows, which keeps the number of lines equal to Total().
    auto add = [&](int& counter, std::string line) {
        ++counter;
        out.lines.push_back(std::move(line));
    };
    for (int l : g.levels)
        for (std::size_t ci = 0; ci < g.cars.size(); ++ci)
            for (int e : g.engines)
                for (std::size_t bi = 0; bi < g.boosters.size(); ++bi) {
                    const int c = g.cars[ci], b = g.boosters[bi];
                    for (int t = 0; t <= g.maxTaps; ++t) {
                        const Cell& x = cell[{l, c, e, b, t}];
                        // A lost race has no zone to compare, so the tap and booster rules need
                        // both races complete.
                        if (!x.complete) continue;
                        if (t > 0)
                            if (const Cell& y = cell[{l, c, e, b, t - 1}]; y.complete && x.zone < y.zone)
                                add(out.taps, Format("L%d car%d e%d b%d t%d: zone %d < %d taps' %d", l, c, e,
                                                     b, t, x.zone, t - 1, y.zone));
                        if (bi > 0) {
                            const int pb = g.boosters[bi - 1];
                            const Cell& y = cell[{l, c, e, pb, t}];
                            if (y.complete && x.zone < y.zone)
                                add(out.booster, Format("L%d car%d e%d b%d t%d: zone %d < booster %d's %d", l,
                                                        c, e, b, t, x.zone, pb, y.zone));
                            // Standing still counts here: zone 20 after 20 is a break, but 50
                            // after 50 is not, as nothing lies beyond.
                            if (t == g.maxTaps && y.complete && y.zone < kTopZone && x.zone <= y.zone)
                                add(out.fullMeter,
                                    Format("L%d car%d e%d b%d full: zone %d not past booster %d's %d", l, c,
                                           e, b, x.zone, pb, y.zone));
                        }
                    }
                    if (ci == 0) continue;
                    const int pc = g.cars[ci - 1];
                    for (int t = 0; t <= g.maxTaps; ++t) {
                        const Cell &x = cell[{l, c, e, b, t}], &y = cell[{l, pc, e, b, t}];
                        // The dearer car's race may be lost: its reward is then 0 and breaks the
                        // rule against any paying race.
                        if (y.complete && x.reward < y.reward)
                            add(out.carPay,
                                Format("L%d e%d b%d t%d: car %d pays %d (zone %d) < car %d's %d (zone %d)", l,
                                       e, b, t, c, x.reward, x.zone, pc, y.reward, y.zone));
                    }
                    const double now = finish[{l, c, e, b}], before = finish[{l, pc, e, b}];
                    const double margin = l == 1 ? kLevelOneMargin : 0;
                    // With 20.00 s before, level 1 needs 19.70 s or less; elsewhere 19.99 s passes
                    // and an equal 20.00 s is a break.
                    if (!(now <= before - margin) || (margin == 0 && !(now < before)))
                        add(out.carTime, Format("L%d e%d b%d: car %d finishes in %.2f s, car %d in %.2f s", l,
                                                e, b, c, now, pc, before));
                }
    // A new car at stock against the car before at its third engine level.
    for (int l : g.levels)
        for (std::size_t ci = 1; ci < g.cars.size(); ++ci) {
            const int c = g.cars[ci], pc = g.cars[ci - 1];
            // Looked up with find, since the grid may lack these levels and [] would add a time of
            // 0 s.
            const auto stock = finish.find({l, c, 1, 1}), third = finish.find({l, pc, 3, 1});
            if (stock == finish.end() || third == finish.end()) continue;
            if (stock->second > third->second)
                add(out.newCar, Format("L%d: car %d at stock %.2f s, car %d at engine 3 %.2f s", l, c,
                                       stock->second, pc, third->second));
        }
    return out;
}

}  // namespace redline::probe
