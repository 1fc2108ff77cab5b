// redline-economy: races the game headless (the race scene itself, in-process) and writes the
// economy as Markdown: what each car is and measures, the coins each level pays, how many races
// fair play needs for each car, and what each upgrade step does. docs/economy.md is its output:
//     build/release/redline-economy --out docs/economy.md
// With --sweep it checks the progression's promises over every level, car, engine, booster and
// number of taps instead (tools/Sweep.h) and prints each break and their count.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/RaceContent.h"
#include "game/race/CarData.h"
#include "game/race/CarDyno.h"
#include "game/race/GameManager.h"
#include "platform/core/content_dir.h"
#include "tools/RaceProbe.h"
#include "tools/Sweep.h"

namespace {

using redline::CarData;
using redline::CarDyno;
using redline::CarStats;
using redline::GameManager;
using redline::probe::Race;
using redline::probe::RaceRun;
using redline::probe::RaceSetup;

// Indexed by car number, so entry 0 is an empty filler and the last name belongs to car 6. Cars()
// prints an empty cell from car 7 on; a longer list needs its c < 7 test raised as well.
const char* kNames[] = {"", "starter hatch", "coupe", "muscle car", "GT", "supercar", "hypercar"};

// Rounds rather than cuts: Fixed(2.346, 2) gives "2.35". The buffer bounds the result to 63
// characters.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Puts a comma wherever the number of digits still to come is a multiple of three: for 1234567
// that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567. The i > 0 test stops a
// leading comma on lengths such as 495000. The sign is put on last, so it takes no part in the
// grouping.
std::string Coins(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// A lost race is spelled out, so it can't be mistaken for a finished race that paid 0.
std::string Paid(const RaceRun& r) {
    return r.complete ? Coins(r.reward) : "lost";
}

// Holds the loaded data and writes the report one section per method. main fills all the fields
// before the first call; the methods only read them and append to the stream, so each can be
// called alone.
struct Economy {
    std::shared_ptr<const CarData> data;
    std::shared_ptr<const redline::RaceContent> content;
    // Each count is also the highest valid number, because cars, levels, engines and boosters are
    // numbered from 1 and the loops run up to and including it.
    int cars = 0, levels = 0, engines = 0, boosters = 0;

    // Taps come before level here: Run(c, e, 1, 4, 1) is booster 1, 4 taps, level 1. The setup
    // fields not named keep RaceSetup's defaults, the coin bonus among them.
    RaceRun Run(int car, int engine, int booster, int taps, int level) const {
        return Race({.car = car, .engine = engine, .booster = booster, .level = level, .taps = taps});
    }

    // The prose and column heads state the settings passed to Measure and Run below (engine 1,
    // booster 1, 4 taps, level 1), so the two must change together.
    void Cars(std::ostream& out) const {
        out << "## The cars\n\n"
               "Each dearer car is heavier but pulls harder, grips better and slips the air better "
               "(content/CarsData.json); its gears' top speeds gain 10 km/h per car number from gear 2 on. "
               "The figures are measured by the garage's own run (stock levels): the speedometer's highest "
               "reading flat out, 0–100 on the dial with autoshift, and the km/h a full boost meter adds "
               "between the booster strip and the reward zones of level 1. The times are level 1's, from "
               "the end of the countdown to the finish line, autoshift at 95%; the zone and the coins are "
               "level 1's at stock with 4 taps of the boost meter.\n\n"
               "| car | what it is | price | mass kg | drag 1/s | grip | torque | top km/h | 0–100 s | "
               "boost km/h | level 1, stock | engine 3 | engine 6 | zone, 4 taps | coins, 4 taps |\n"
               "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        for (int c = 1; c <= cars; ++c) {
            const redline::CarPhysics& p = data->Car(c);
            const CarStats st = CarDyno::Measure(*data, c, 1, 1);
            out << "| " << c << " | " << (c < 7 ? kNames[c] : "") << " | " << Coins(content->Car(c).price)
                << " | " << Fixed(p.mass, 0) << " | " << Fixed(p.drag, 3) << " | " << Fixed(p.grip, 2)
                << " | " << Fixed(p.torque, 2) << " | " << Fixed(st.top, 0) << " | " << Fixed(st.zero100, 2)
                << " | +" << Fixed(st.boost, 0);
            // One cell for each of the three time columns. The last head is the fixed text "engine
            // 6", which matches as long as the top engine level is 6.
            for (int e : {1, 3, engines}) out << " | " << Fixed(Run(c, e, 1, 4, 1).finishTime, 2) << " s";
            // The same setup as the first pass of the loop above, run again because that loop
            // keeps only the finish time, while the zone and the coins are needed here.
            const RaceRun stock = Run(c, 1, 1, 4, 1);
            out << " | " << stock.lastZone << " | " << Paid(stock) << " |\n";
        }
        out << "\n";
    }

    // One row per level and one column per car. Each cell takes two races, so a call costs levels
    // × cars × 2 of them, and main calls it twice.
    void CoinsPerLevel(std::ostream& out, bool full) const {
        out << "### " << (full ? "Fully upgraded" : "At stock") << " (engine " << (full ? engines : 1)
            << ", booster " << (full ? boosters : 1) << ", coin bonus level 1)\n\n"
            << "Coins paid with no taps / with a full meter (5 taps); \"lost\": an opponent wins.\n\n| level "
               "|";
        // This loop, the alignment row and the cells below must produce the same number of
        // columns, or the Markdown table breaks.
        for (int c = 1; c <= cars; ++c) out << " car " << c << " |";
        out << "\n|---:|";
        for (int c = 1; c <= cars; ++c) out << "---:|";
        out << "\n";
        for (int l = 1; l <= levels; ++l) {
            out << "| " << l << " |";
            for (int c = 1; c <= cars; ++c) {
                const int e = full ? engines : 1, b = full ? boosters : 1;
                // The two halves are independent races, so a cell can read "lost" on the left and
                // an amount on the right.
                out << " " << Paid(Run(c, e, b, 0, l)) << " / " << Paid(Run(c, e, b, 5, l)) << " |";
            }
            out << "\n";
        }
        out << "\n";
    }

    // The races are simulated by probe::FairPlay; this only prints its purchases. The prices are
    // indexed by car number, not by position in the result.
    void FairPlay(std::ostream& out) const {
        const std::vector<int> prices = redline::probe::CarPrices();
        out << "## Races to each car by fair play\n\n"
               "Each race on the saved level, autoshift at 95%, 4 taps of the boost meter, no videos; a won "
               "race pays and moves on a level, a lost one is raced again. Every coin goes to the next car, "
               "bought as soon as the coins reach its price. Target: each car within 3 to 8 races of the "
               "one before.\n\n"
               "| car | price | bought after race | races since the car before | next race on level | "
               "coins left |\n|---:|---:|---:|---:|---:|---:|\n";
        for (const auto& p : redline::probe::FairPlay(prices))
            out << "| " << p.car << " | " << Coins(prices[static_cast<std::size_t>(p.car)]) << " | " << p.race
                << " | " << p.races << " | " << p.level << " | " << Coins(p.coins) << " |\n";
        out << "\n";
    }

    void Upgrades(std::ostream& out) const {
        out << "## What each upgrade step does\n\n"
               "### Engine (level 1, 4 taps)\n\n"
               "Each engine level raises every gear's top speed and torque.\n\n"
               "| car | step | price | top km/h | 0–100 s | level 1 time |\n|---:|---|---:|---:|---:|---:|\n";
        // Only the cheapest-numbered and the last car are shown, as the two ends of the range.
        for (int c : {1, cars}) {
            for (int e = 1; e <= engines; ++e) {
                const CarStats st = CarDyno::Measure(*data, c, e, 1);
                // Row e shows the step that leads to engine e, so its price is looked up under the
                // level before: row 3 reads "2 → 3" and asks for EnginePrice(c, 2). Stock has no
                // step before it and leaves the price empty.
                out << "| " << c << " | "
                    << (e == 1 ? "stock" : std::to_string(e - 1) + " → " + std::to_string(e)) << " | "
                    << (e == 1 ? "" : Coins(data->EnginePrice(c, e - 1))) << " | " << Fixed(st.top, 0)
                    << " | " << Fixed(st.zero100, 2) << " | " << Fixed(Run(c, e, 1, 4, 1).finishTime, 2)
                    << " s |\n";
            }
        }
        out << "\n### Booster (car 1, level 1)\n\n"
               "The last reward zone reached (the reward multiplier × 10) by boost-meter taps; the boost "
               "pushes the car's body (the tyres' grip does not cap it), and the zones brake by the part "
               "of the meter left empty, whatever the booster.\n\n"
               "| booster | price | boost km/h | 0 taps | 1 | 2 | 3 | 4 | 5 "
               "|\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        for (int b = 1; b <= boosters; ++b) {
            // As with the engines, the price in row b is that of leaving level b - 1, and booster
            // 1 has none.
            out << "| " << b << " | " << (b == 1 ? "" : Coins(data->BoosterPrice(1, b - 1))) << " | +"
                << Fixed(CarDyno::Measure(*data, 1, 1, b).boost, 0) << " |";
            for (int t = 0; t <= 5; ++t) out << " " << Run(1, 1, b, t, 1).lastZone << " |";
            out << "\n";
        }
        // The total in this text is fixed: 100 × (1 + 2 + … + 99) = 100 × 4,950 = 495,000. A
        // change to the bonus price or its highest level means changing the words too.
        out << "\n### Coin bonus\n\n"
               "Bonus level N pays every race's reward × (1 + N / 100), the fraction dropped: level 1 "
               "(a new player's) ×1.01, each level 1% more, level 100 ×2. The next level costs N × 100 "
               "coins: 495,000 in all from level 1 to 100.\n\n"
               "| bonus level | pays | next level costs | level 1, car 1, 4 taps |\n|---:|---:|---:|---:|\n";
        for (int n : {1, 2, 10, 25, 50, 75, 100}) {
            // Built by hand because Run takes no bonus. Car 1 and level 1 in the column head rest
            // on RaceSetup's defaults, since only taps and bonus are set.
            RaceSetup s;
            s.taps = 4;
            s.bonus = n;
            out << "| " << n << " | ×" << Fixed(GameManager::BonusMultiplier(n), 2) << " | "
                << (n < GameManager::kBonusMax ? Coins(GameManager::BonusPrice(n)) : "Max") << " | "
                << Paid(Race(s)) << " |\n";
        }
        out << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Races the game headless and writes its economy as Markdown"};
    std::string outPath;
    app.add_option("--out", outPath, "write to this file instead of stdout");
    bool sweep = false;
    std::vector<int> sweepLevels;
    app.add_flag(
        "--sweep", sweep,
        "check the progression over every level x car x engine x booster x taps 0-5 and print the breaks");
    app.add_option("--level", sweepLevels, "with --sweep: only these levels (repeatable)");
    // Returns from main on --help or a bad option, before anything is loaded.
    CLI11_PARSE(app, argc, argv);

    redline::probe::Register();  // the car templates the garage's run races
    Economy e;
    e.data = CarData::Load((rl::ContentDir() / "CarsData.json").string(), GameManager::kGears);
    e.content = redline::RaceContent::Load(rl::ContentDir().string());
    // Has to precede the counts below, which read through this pointer.
    if (!e.data) return 1;
    e.cars = e.content->CarCount();
    e.levels = e.content->LevelCount();
    // Entry 0 is not a level, so a list of 7 entries means engine levels 1 to 6.
    e.engines = static_cast<int>(e.data->engine.size()) - 1;
    e.boosters = static_cast<int>(e.data->booster.size()) - 1;

    // This branch returns before the report is built, so --out has no effect with --sweep.
    if (sweep) {
        redline::probe::SweepGrid grid;
        // upTo(3) is 1, 2, 3; zero gives an empty list.
        auto upTo = [](int n) {
            std::vector<int> v;
            for (int k = 1; k <= n; ++k) v.push_back(k);
            return v;
        };
        grid.levels = sweepLevels.empty() ? upTo(e.levels) : sweepLevels;
        grid.cars = upTo(e.cars);
        grid.engines = upTo(e.engines);
        grid.boosters = upTo(e.boosters);
        const redline::probe::SweepBreaks b = redline::probe::Sweep(grid);
        for (const std::string& line : b.lines) std::cout << line << "\n";
        std::cout << "sweep: " << b.races << " races, " << b.Total() << " breaks (taps " << b.taps
                  << ", booster " << b.booster << ", full meter " << b.fullMeter << ", car pay " << b.carPay
                  << ", car time " << b.carTime << ", new car " << b.newCar << ")\n";
        // The exit status carries the verdict, so a script can fail on any break without reading
        // the output.
        return b.Total() == 0 ? 0 : 1;
    }

    // The report is gathered in memory, so the output file is not opened, and its old content not
    // cut, until every race has been run.
    std::ostringstream out;
    out << "# Redline's economy\n\n"
           "Measured by `build/release/redline-economy --out docs/economy.md`, which races the game's own "
           "race scene headless (seed 7 unless told, 1/60 s frames), so the figures are the game's as it "
           "stands. Speeds are km/h on the speedometer (metres a second × 10).\n\n";
    e.Cars(out);
    e.FairPlay(out);
    out << "## Coins per level\n\n";
    e.CoinsPerLevel(out, false);
    e.CoinsPerLevel(out, true);
    e.Upgrades(out);
    if (outPath.empty()) {
        std::cout << out.str();
    } else {
        // Binary mode keeps the line ends as plain \n on every platform.
        std::ofstream file(outPath, std::ios::binary);
        file << out.str();
        // A failed open leaves the stream in its fail state and the write then does nothing, so
        // this one test reports both.
        if (!file) {
            std::cerr << "redline-economy: cannot write " << outPath << "\n";
            return 1;
        }
    }
    return 0;
}
