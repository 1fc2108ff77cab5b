#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

// A race on a profile that `save` wrote in an earlier run (a script's stores come after the first
// frame, when the race has been set up already).
Result Race(const std::string& name, const std::string& script, const std::string& save = "") {
    fs::path data = TempDir(name);
    if (!save.empty()) {
        Result saved = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &save);
        EXPECT_EQ(saved.code, 0) << saved.err;
    }
    return RunGame({"--headless", "--data-dir", data.string(), "--seed", "7", "--script", "-"}, {}, &script);
}

double TimeOf(const json& e) {
    return e["t"].get<double>();
}

// The same race at 20, 30, 60 and 144 frames a second: the physics steps at its own fixed rate,
// so the player ends in the same place with the same pay. (The finish time may differ: the
// player's power ramps grow by a fixed amount per frame, as the race rules have them.)
TEST(RaceE2E, TheRaceEndsAlikeAtAnyFrameRate) {
    struct Outcome {
        int rank = 0, zone = -1, gears = 0;
        long long score = 0, reward = 0;
        bool operator==(const Outcome&) const = default;
    };
    std::vector<Outcome> outcomes;
    for (const char* dt : {"0.05", "0.0333333", "0.0166667", "0.00694444"}) {
        SCOPED_TRACE(std::string("--dt ") + dt);
        fs::path data = TempDir(std::string("race_any_rate_") + dt);
        const std::string save = "store int Level 4\nstore str IscolorHealpshown true\n";
        Result saved = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &save);
        ASSERT_EQ(saved.code, 0) << saved.err;
        Result r = RunGame({"--headless", "--data-dir", data.string(), "--seed", "7", "--dt", dt, "--script",
                            ScriptPath("race_any_rate.script").string()});
        ASSERT_EQ(r.code, 0) << r.err;
        Outcome o;
        auto finish = r.Events("finish", {{"car", "You"}});
        ASSERT_EQ(finish.size(), 1u);
        o.rank = finish[0]["rank"];
        auto scores = r.Events("score");
        ASSERT_EQ(scores.size(), 1u);
        o.score = scores[0]["score"];
        o.reward = scores[0]["reward"];
        for (const json& e : r.Events("zone", {{"car", "You"}, {"tag", "Reward"}}))
            if (TimeOf(e) <= TimeOf(scores[0])) o.zone = std::stoi(e["name"].get<std::string>());
        o.gears = static_cast<int>(r.Events("gear").size());
        const auto row = r.Events("text", {{"obj", "textTimetaken" + std::to_string(o.rank)}});
        ASSERT_FALSE(row.empty());
        const std::string shown = row.back()["text"];
        // The results and the shift report show the same time for the same race.
        const auto timed = r.Events("finishtime");
        ASSERT_EQ(timed.size(), 1u);
        char report[32];
        std::snprintf(report, sizeof report, "0:%05.2f", timed[0]["time"].get<double>());
        EXPECT_EQ(shown, report);
        outcomes.push_back(o);
    }
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].rank, 1);
    EXPECT_GE(outcomes[0].zone, 5);
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].rank, outcomes[0].rank) << i;
        EXPECT_EQ(outcomes[i].zone, outcomes[0].zone) << i;
        EXPECT_EQ(outcomes[i].score, outcomes[0].score) << i;
        EXPECT_EQ(outcomes[i].reward, outcomes[0].reward) << i;
        EXPECT_EQ(outcomes[i].gears, outcomes[0].gears) << i;
    }
}

TEST(RaceE2E, CountdownAndSkippedGear) {
    fs::path data = TempDir("race_start");
    Result r =
        RunGame({"--headless", "--data-dir", data.string(), "--script", ScriptPath("race_start.script")});
    ASSERT_EQ(r.code, 0) << r.err;

    auto taps = r.Events("tap", {{"obj", "TapToPlay"}});
    ASSERT_EQ(taps.size(), 1u);
    std::vector<std::string> shown;
    auto figures = r.Events("text", {{"obj", "textStartCounter"}});
    for (const json& e : figures) shown.push_back(e["text"]);
    ASSERT_EQ(shown, (std::vector<std::string>{"3", "2", "1", ""})) << "never 0";
    // One second of game clock each, the race 3 s after the tap: the waits keep to their schedule
    // rather than each ending a frame late.
    for (std::size_t i = 0; i < figures.size(); ++i)
        EXPECT_NEAR(TimeOf(figures[i]) - TimeOf(taps[0]), static_cast<double>(i), 0.001) << shown[i];

    auto third = r.Events("tap", {{"obj", "ChangeGearTo3"}});
    ASSERT_EQ(third.size(), 1u);
    int vibrations = 0;
    for (const json& e : r.Events("vibrate")) vibrations += e["f"] == third[0]["f"];
    EXPECT_EQ(vibrations, 3);
    auto gears = r.Events("gear");
    ASSERT_EQ(gears.size(), 3u);
    EXPECT_EQ(gears[1],
              (json{{"f", third[0]["f"]}, {"t", third[0]["t"]}, {"ev", "gear"}, {"gear", 3}, {"from", 1}}));
    EXPECT_EQ(gears[2]["gear"], 0);
    EXPECT_EQ(gears[2]["from"], 3);
}

// Shifts straight up to `top` as soon as the race starts, then holds.
std::string HoldScript(int top, const std::string& then) {
    std::string s = "wait 0.2\ntap TapToPlay\nwait 3.1\n";
    for (int g = 1; g <= top; ++g) s += "tap ChangeGearTo" + std::to_string(g) + "\nwait 0.1\n";
    return s + then;
}

struct HoldCase {
    const char* name;
    std::string script;
    bool wrecks;
};

TEST(RaceE2E, OnlyGearsOneToFourWreckInTheRedZone) {
    for (const HoldCase& c :
         {HoldCase{"gear 4 held", HoldScript(4, "wait 12\n"), true},
          HoldCase{"gear 5 held", HoldScript(5, "wait 12\n"), false},
          HoldCase{"neutral at speed", HoldScript(4, "wait 2\ntap ChangeGearTo0\nwait 10\n"), false}}) {
        Result r = Race("hold", c.script, "store int Level 10\n");
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.Events("wreck").empty(), !c.wrecks) << c.name;
        EXPECT_TRUE(r.Events("finish").empty()) << c.name << ": still racing, the wreck rule applies";
        if (!c.wrecks) {
            EXPECT_TRUE(r.Events("overspeed", {{"gear", 5}}).empty()) << c.name;
            EXPECT_TRUE(r.Events("overspeed", {{"gear", 0}}).empty()) << c.name;
        }
    }
}

TEST(RaceE2E, AutoshiftRunsLevelOneToTheFinishWithoutAWreck) {
    Result r = Race("autoshift", "call autoshift on\nwait 0.2\ntap TapToPlay\nwait 25\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.Events("wreck").empty());
    EXPECT_TRUE(r.Events("overspeed", {{"on", true}}).empty())
        << "shifting at 95% never reaches the red zone";
    std::vector<int> gears;
    for (const json& e : r.Events("gear")) gears.push_back(e["gear"]);
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5}));
    auto finish = r.Events("finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["car"], "You");
    EXPECT_EQ(finish[0]["rank"], 1);
    const double start = TimeOf(r.Events("tap", {{"obj", "TapToPlay"}}).at(0)) + 3;
    const double raced = TimeOf(finish[0]) - start;
    EXPECT_GT(raced, 10);
    EXPECT_LT(raced, 20);
    auto zones = r.Events("zone", {{"car", "You"}});
    ASSERT_GE(zones.size(), 3u);
    EXPECT_EQ(zones[0]["tag"], "Finish");
    EXPECT_EQ(zones[1]["tag"], "Boster");
    EXPECT_EQ(zones[2], (json{{"f", zones[2]["f"]},
                              {"t", zones[2]["t"]},
                              {"ev", "zone"},
                              {"car", "You"},
                              {"tag", "Reward"},
                              {"name", "5"}}));
}

// Saves no list holds: level, car, engine and booster levels past either end (negative, zero,
// one past the last entry, the integer's extremes). Each races as level 1, car 1 on record 1.
TEST(RaceE2E, DamagedSaveFallsBackToLevelOneCarOneAndRecordOne) {
    for (const char* save : {"store int Level -4\nstore int car 99\nstore int engineupgrade1 -7\n",
                             "store int Level 9999\nstore int car -3\nstore int Boosterupgrade1 500\n",
                             "store int Level 0\nstore int car 0\nstore int engineupgrade1 0\nstore int "
                             "Boosterupgrade1 0\n",
                             "store int Level 21\nstore int car 7\nstore int engineupgrade1 7\nstore int "
                             "Boosterupgrade1 7\n",  // one past each list
                             "store int Level -2147483648\nstore int car 2147483647\nstore int "
                             "engineupgrade1 2147483647\n"
                             "store int Boosterupgrade1 -2147483648\n"}) {
        Result r = Race("damaged", "call autoshift on\nwait 0.2\ntap TapToPlay\nwait 22\n", save);
        ASSERT_EQ(r.code, 0) << save << r.err;
        EXPECT_FALSE(r.Events("text", {{"obj", "levelnotext"}, {"text", "LEVEL 1"}}).empty()) << save;
        EXPECT_FALSE(r.Events("store", {{"key", "car"}, {"int", 1}}).empty()) << save;
        auto finish = r.Events("finish");
        ASSERT_EQ(finish.size(), 1u) << save << ": the fallback car races normally";
        // Record 1's gear speeds: the starter car's run of level 1.
        const double raced = TimeOf(finish[0]) - TimeOf(r.Events("tap", {{"obj", "TapToPlay"}}).at(0)) - 3;
        EXPECT_GT(raced, 10) << save;
        EXPECT_LT(raced, 20) << save;
        EXPECT_TRUE(r.Events("wreck").empty()) << save;
    }
}

}  // namespace

namespace {

// The start screen's settings button leaves with the tap; the back key pauses the race and resumes it.
TEST(RaceE2E, BackKeyPausesTheRaceAndResumesIt) {
    Result r =
        Race("back_key",
             "key escape\nwait 0.2\ntap TapToPlay\nwait 4\nkey escape\nframes 30\nkey escape\nframes 5\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto page = r.Events("active", {{"obj", "pausepage"}});
    ASSERT_GE(page.size(), 2u);
    EXPECT_EQ(r.Events("active", {{"obj", "pausepage"}, {"on", true}}).size(), 1u)
        << "the start screen does not pause";
    EXPECT_EQ(page[page.size() - 2]["on"], true);
    EXPECT_EQ(page.back()["on"], false);
    auto scales = r.Events("timescale");
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales[scales.size() - 2]["value"], 0);
    EXPECT_EQ(scales.back()["value"], 1);
    auto gone = r.Events("active", {{"obj", "settingsbutton"}, {"on", false}});
    auto taps = r.Events("tap", {{"obj", "TapToPlay"}});
    ASSERT_EQ(gone.size(), 1u);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_GE(gone[0]["f"].get<int>(), taps[0]["f"].get<int>());
}

}  // namespace
