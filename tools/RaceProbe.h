#pragma once
// Races the game's own race scene "InGames" headless, in a run context of its own (fresh store,
// clocks and random source), as a player with autoshift would: tap to play, shift at a fraction of
// each gear's top speed, tap the boost meter a number of times after the finish. What the economy
// tool and the progression tests measure races with.
#include <cstdint>
#include <vector>

#include "game/race/Handling.h"

namespace redline::probe {

struct RaceSetup {
    int car = 1;
    int engine = 1;
    int booster = 1;
    int bonus = 1;
    int level = 1;
    int taps = 0;           // boost-meter taps after the finish line, 3 frames apart
    float shiftAt = 0.95f;  // autoshift at this fraction of the engaged gear's top speed
    std::uint64_t seed = 7;
    Handling handling = Handling::Classic;
    // `autoshift at shiftAt` (in Pro: that fraction of each gear's best shift point), with gear 1
    // engaged at the countdown's end; without it, plain `autoshift on` (gear 1 from the tap on).
    bool atWindow = false;
    bool tapAll = false;  // no autoshift: gears 1 to 5 one frame after another from the start signal
};

struct RaceRun {
    bool finished = false;        // the player crossed the finish line
    bool complete = false;        // the level-complete page showed (else the race was lost or never ended)
    double finishTime = -1;       // game seconds from the end of the countdown to the finish line
    int rank = 0;                 // the player's finishing position
    int lastZone = -1;            // the last reward zone entered before the score was paid
    int reward = 0;               // coins paid by the score
    double R = 0;                 // the unrounded reward
    double bonus = 0;             // the coin-bonus multiplier the score paid
    double finishSpeed = 0;       // m/s at the finish line
    double boostSpeed = 0;        // m/s at the booster zone
    double zoneSpeed = 0;         // m/s at the first reward zone
    std::vector<double> aiTimes;  // the AI cars' finishing times, as finishTime
    double raceTime = -1;         // the race's own finish time (its fixed steps), `finishtime`'s
    int lostMs = 0;               // the shift report's total
};

// Registers the race scene and its templates (the content of content/, or of REDLINE_CONTENT_DIR),
// once; Race does it too.
void Register();
// One race.
RaceRun Race(const RaceSetup& setup);

// A player who plays fair: each race on the saved level with autoshift at 95% and 4 taps of the
// boost meter, no videos; a won race pays and moves on a level (after the last level, level 1
// again), a lost one is raced again. Coins go to the next car only, bought as soon as they reach
// its price; nothing else is bought.
struct Purchase {
    int car = 0;          // the car bought
    int race = 0;         // after this many races in all
    int races = 0;        // races since the purchase before
    int level = 0;        // the level the player is on then
    long long coins = 0;  // coins left after the purchase
};
// `prices` by car number (entry 0 unused); stops once the last car is bought or after `maxRaces`.
std::vector<Purchase> FairPlay(const std::vector<int>& prices, int maxRaces = 100);
// The cars' garage prices as the content has them, by car number (entry 0 unused).
std::vector<int> CarPrices();

}  // namespace redline::probe
