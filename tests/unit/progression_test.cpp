// Progression, raced: the game's own race scene headless (tools/RaceProbe), level by level, so that
// what a player buys is seen to help. Boosters and taps against the reward zone, cars against the
// finish time and the pay, and the races fair play needs for each car.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/RaceProbe.h"
#include "tools/Sweep.h"

using redline::probe::Race;
using redline::probe::RaceRun;
using redline::probe::RaceSetup;

namespace {

constexpr int kBoosters = 6;
constexpr int kCars = 6;
constexpr int kMaxTaps = 5;  // a full meter
constexpr int kLastZone = 50;
constexpr int kLevels = 20;
constexpr int kEngines = 6;

// Under the address sanitizer a race is several times dearer: the whole-game test races every
// fourth level there (1, 5, 9, 13, 17: still every booster pair; the full grid is
// `redline-economy --sweep`).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLevelStride = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kLevelStride = 4;
#else
constexpr int kLevelStride = 1;
#endif
#else
constexpr int kLevelStride = 1;
#endif

RaceRun Raced(int car, int engine, int booster, int taps, int level = 1) {
    return Race({.car = car, .engine = engine, .booster = booster, .level = level, .taps = taps});
}

TEST(Progression, AStrongerBoosterNeverStopsNearerAndGoesFartherAtSomeFill) {
    int zone[kBoosters + 1][kMaxTaps + 1] = {};
    for (int b = 1; b <= kBoosters; ++b)
        for (int t = 0; t <= kMaxTaps; ++t) {
            const RaceRun r = Raced(1, 1, b, t);
            ASSERT_TRUE(r.complete) << "booster " << b << ", " << t << " taps";
            zone[b][t] = r.lastZone;
        }
    std::string table;
    for (int b = 1; b <= kBoosters; ++b) {
        table += "\nB" + std::to_string(b) + ":";
        for (int t = 0; t <= kMaxTaps; ++t) table += " " + std::to_string(zone[b][t]);
    }
    for (int b = 1; b <= kBoosters; ++b) {
        bool farther = b == 1;
        for (int t = 0; t <= kMaxTaps; ++t) {
            if (t > 0) {
                EXPECT_GE(zone[b][t], zone[b][t - 1]) << "a tap more, B" << b << " T" << t << table;
            }
            if (b > 1) {
                EXPECT_GE(zone[b][t], zone[b - 1][t]) << "a booster level more, B" << b << " T" << t << table;
                farther = farther || zone[b][t] > zone[b - 1][t];
            }
        }
        EXPECT_TRUE(farther) << "booster " << b << " gains nowhere" << table;
        if (b > 1 && zone[b - 1][kMaxTaps] < kLastZone) {
            EXPECT_GT(zone[b][kMaxTaps], zone[b - 1][kMaxTaps]) << "a full meter, B" << b << table;
        }
    }
}

TEST(Progression, EachDearerCarIsFasterAtEqualLevelsAndNeverPaysLessAtTheSameFill) {
    struct Levels {
        int engine, booster;
    };
    for (const Levels lv : {Levels{1, 1}, Levels{3, 2}, Levels{6, 6}}) {
        const std::string at =
            " at engine " + std::to_string(lv.engine) + ", booster " + std::to_string(lv.booster);
        double before = 0;
        std::vector<int> paidBefore;
        for (int car = 1; car <= kCars; ++car) {
            const RaceRun r = Raced(car, lv.engine, lv.booster, 4);
            ASSERT_TRUE(r.finished) << "car " << car << at;
            if (car > 1) {
                EXPECT_LE(r.finishTime, before - 0.3) << "car " << car << " against car " << car - 1 << at;
            }
            before = r.finishTime;
            std::vector<int> paid;
            for (int t = 0; t <= kMaxTaps; ++t) paid.push_back(Raced(car, lv.engine, lv.booster, t).reward);
            for (std::size_t t = 0; t < paidBefore.size(); ++t)
                EXPECT_GE(paid[t], paidBefore[t]) << "car " << car << ", " << t << " taps" << at;
            paidBefore = paid;
        }
    }
}

TEST(Progression, ANewCarAtStockIsNoSlowerThanTheCarBeforeAtItsThirdEngineLevel) {
    for (int level : {1, 10}) {
        for (int car = 2; car <= kCars; ++car) {
            const RaceRun stock = Raced(car, 1, 1, 4, level);
            const RaceRun before = Raced(car - 1, 3, 1, 4, level);
            ASSERT_TRUE(stock.finished && before.finished) << "level " << level << ", car " << car;
            EXPECT_LE(stock.finishTime, before.finishTime) << "level " << level << ", car " << car;
        }
    }
}

// Races where the zone once depended on where the car's physics steps fell against the zones'
// starts (a zone's drag took hold only from the step its entry was seen): a booster level or a car
// more against the one before, at the same taps, on levels where the step pattern hit badly.
TEST(Progression, NoStepPatternLetsALesserSetupStopFarther) {
    struct Pair {
        int level, car, engine, booster, taps;
        bool carBefore;  // against the car before (else: the booster level before)
    };
    const Pair pairs[] = {
        {7, 1, 6, 6, 1, false},  {10, 2, 1, 2, 1, false}, {18, 6, 4, 2, 1, false}, {5, 3, 1, 4, 1, false},
        {13, 6, 3, 3, 1, false}, {11, 6, 5, 1, 0, true},  {17, 5, 5, 1, 0, true},  {20, 5, 3, 1, 0, true},
        {4, 4, 4, 3, 1, true},   {6, 6, 1, 4, 2, true},   {20, 6, 5, 2, 1, true},
    };
    for (const Pair& p : pairs) {
        const RaceRun more = Raced(p.car, p.engine, p.booster, p.taps, p.level);
        const RaceRun less = p.carBefore ? Raced(p.car - 1, p.engine, p.booster, p.taps, p.level)
                                         : Raced(p.car, p.engine, p.booster - 1, p.taps, p.level);
        ASSERT_TRUE(more.complete && less.complete) << "level " << p.level << ", car " << p.car;
        EXPECT_GE(more.lastZone, less.lastZone)
            << "level " << p.level << ", car " << p.car << ", engine " << p.engine << ", booster "
            << p.booster << ", " << p.taps << " taps, against the " << (p.carBefore ? "car" : "booster")
            << " before";
        if (p.carBefore) {
            EXPECT_GE(more.reward, less.reward) << "level " << p.level << ", car " << p.car;
        }
    }
}

// The promises above on every level and car: each level races all six cars at one engine level and
// two neighbouring booster levels, taps 0 to 5, the engine and the booster pair turning with the
// level so that the levels together cover every engine and booster step; and each car at stock
// against the car before at engine 3.
TEST(Progression, EveryLevelAndCarKeepsThePromisesOfBoosterTapsAndCar) {
    int races = 0;
    for (int level = 1; level <= kLevels; level += kLevelStride) {
        redline::probe::SweepGrid grid;
        grid.levels = {level};
        for (int c = 1; c <= kCars; ++c) grid.cars.push_back(c);
        grid.engines = {1 + (level - 1) % kEngines};
        const int booster = 1 + (level - 1) % (kBoosters - 1);
        grid.boosters = {booster, booster + 1};
        redline::probe::SweepGrid newCar = grid;
        newCar.engines = {1, 3};
        newCar.boosters = {1};
        newCar.maxTaps = 0;
        for (const auto& g : {grid, newCar}) {
            const redline::probe::SweepBreaks b = redline::probe::Sweep(g);
            races += b.races;
            std::string lines;
            for (const std::string& line : b.lines) lines += "\n" + line;
            EXPECT_EQ(b.Total(), 0) << "level " << level << ", engines " << g.engines.front()
                                    << (g.engines.size() > 1 ? "/3" : "") << ", boosters "
                                    << g.boosters.front() << lines;
        }
    }
    EXPECT_GT(races, 0);
}

TEST(Progression, FairPlayBuysEachCarWithinThreeToEightRacesOfTheOneBefore) {
    const std::vector<int> prices = redline::probe::CarPrices();
    ASSERT_EQ(prices.size(), static_cast<std::size_t>(kCars) + 1);
    const auto bought = redline::probe::FairPlay(prices);
    ASSERT_EQ(bought.size(), static_cast<std::size_t>(kCars) - 1) << "every car, up to car 6";
    for (const auto& p : bought) {
        EXPECT_GE(p.races, 3) << "car " << p.car;
        EXPECT_LE(p.races, 8) << "car " << p.car;
    }
}

}  // namespace
