/*
 * Plays whole scripted races headless and checks how they end: won, lost, wrecked, continued,
 * retried or restarted. Play prepares a fresh profile and runs one script with a fixed seed, and
 * the test then reads the returned trace through Events and the small helpers here, comparing
 * event counts, values and the time between events. Tests share no state, since each run of Play
 * has its own data folder. Counts are asserted before events are indexed in most places, because
 * the helpers and indexing rely on the events being there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

// A script of tests/e2e/ played on a fresh profile whose saved level is `level`.
Result Play(const std::string& name, int level, int seed = 7) {
    // Both runs use this folder: the first only stores the level and exits, and the second finds
    // it in the profile. Level 1 needs no first run, as a fresh profile already stands there. Only
    // the second run's trace is returned, so the preparing write of Level never shows up in a
    // test's events.
    fs::path data = TempDir(name);
    if (level != 1) {
        const std::string save = "store int Level " + std::to_string(level) + "\n";
        Result saved = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &save);
        EXPECT_EQ(saved.code, 0) << saved.err;
    }
    return RunGame({"--headless", "--data-dir", data.string(), "--seed", std::to_string(seed), "--script",
                    ScriptPath("outcome_" + name + ".script").string()});
}

double TimeOf(const json& e) {
    return e["t"].get<double>();
}

// The latest value the run stored under an integer key (0 when it stored none).
long long Stored(const Result& r, const std::string& key) {
    // The result 0 can mean either no write or a stored 0; a test that must tell them apart has to
    // look at the events.
    auto writes = r.Events("store", {{"key", key}});
    return writes.empty() ? 0 : writes.back()["int"].get<long long>();
}

// The reward zone the player's car was in when the score was paid.
int ZoneAtScore(const Result& r) {
    // Throws when the run paid no score, so callers check the score event first.
    const double paid = TimeOf(r.Events("score").at(0));
    int zone = -1;
    // Zones come in trace order, so the last one entered no later than the payment remains. With
    // zones 34 at 10.0 s, 35 at 10.5 s and 36 at 11.2 s and a payment at 11.0 s, the result is 35;
    // with none entered by then it is -1.
    for (const json& e : r.Events("zone", {{"car", "You"}, {"tag", "Reward"}}))
        if (TimeOf(e) <= paid) zone = std::stoi(e["name"].get<std::string>());
    return zone;
}

TEST(OutcomeE2E, WonRacePaysTheScoreTimesTheZoneAndTheBonusIntoCoins) {
    Result r = Play("win", 1);
    ASSERT_EQ(r.code, 0) << r.err;
    auto scores = r.Events("score");
    ASSERT_EQ(scores.size(), 1u);
    const json& s = scores[0];
    const int base = s["score"];
    EXPECT_GE(base, 100);
    EXPECT_LE(base, 139);
    EXPECT_EQ(s["S"], base * 1) << "level 1";
    const int zone = ZoneAtScore(r);
    EXPECT_GE(zone, 35) << "a full meter carries the car into the top zones";
    // For a base of 120 in zone 40 this is 120 * 40 / 10 + 2 * 120 = 720.
    const double expected = base * zone / 10.0 + 2.0 * base;
    EXPECT_DOUBLE_EQ(s["R"].get<double>(), expected);
    EXPECT_DOUBLE_EQ(s["bonus"].get<double>(), 1.01) << "a fresh profile's coin bonus is level 1";
    // The same sum in whole numbers: base * (zone + 20) / 10 times 101 / 100. Multiplying before
    // the one division drops the fraction once, at the end: 120 * 60 * 101 / 1000 = 727, where the
    // exact value is 727.2.
    EXPECT_EQ(s["reward"], base * (zone + 20) * 101 / 1000) << "R x 1.01, the fraction dropped";
    EXPECT_EQ(Stored(r, "Coins"), s["reward"]) << "a fresh profile holds no coins before";
    EXPECT_FALSE(r.Events("text", {{"obj", "scorevaltext"}, {"text", std::to_string(base)}}).empty());
    EXPECT_FALSE(
        r.Events("text", {{"obj", "rewardvaltext"}, {"text", std::to_string(s["reward"].get<int>())}})
            .empty());
    // Fields are compared exactly, so the space after the name is part of what is checked.
    EXPECT_FALSE(r.Events("text", {{"obj", "ranknames1"}, {"text", "1. You "}}).empty());
    auto boost = r.Events("boost");
    ASSERT_EQ(boost.size(), 1u);
    EXPECT_EQ(boost[0]["meter"], 1.0) << "five taps fill the meter";
    EXPECT_EQ(boost[0]["factor"], 10.0) << "a booster maximum of 5 adds 0+1+2+3+4";
    auto complete = r.Events("result", {{"page", "complete"}});
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_NEAR(TimeOf(complete[0]) - TimeOf(s), 0.1, 0.02) << "the page 1 s, the score 0.9 s after the zone";
    EXPECT_FALSE(r.Events("facade", {{"call", "ShowAdAt"}, {"args", "levelCom,0.45,0.45"}}).empty());
}

// The latest text the run showed in `obj`.
std::string Shown(const Result& r, const std::string& obj) {
    // An empty string stands both for an object that never showed text and for one last cleared.
    auto texts = r.Events("text", {{"obj", obj}});
    return texts.empty() ? "" : texts.back()["text"].get<std::string>();
}

// Level 3 with seed 1 is chosen for the reward it gives, and the two ASSERT_GE checks guard that
// choice. If the game's random draws change, they stop the test, and another seed must be found
// for the comparisons below to prove anything.
TEST(OutcomeE2E, ThePageAndTheCoinBarShowTheCoinsPaidInOneFormat) {
    Result r = Play("half_reward", 3, 1);
    ASSERT_EQ(r.code, 0) << r.err;
    auto scores = r.Events("score");
    ASSERT_EQ(scores.size(), 1u);
    const double R = scores[0]["R"].get<double>() * scores[0]["bonus"].get<double>();
    const long long paid = scores[0]["reward"];
    // Only such a fraction tells dropping from rounding: 1234.6 is paid as 1234, while a display
    // that rounds would show 1235.
    ASSERT_GE(R - static_cast<double>(paid), 0.5) << "a reward whose nearest whole number is one more";
    ASSERT_GE(paid, 1000) << "a reward of four figures, where a group separator would show";
    EXPECT_EQ(Stored(r, "Coins"), paid) << "a fresh profile holds no coins before";
    EXPECT_EQ(Shown(r, "rewardvaltext"), std::to_string(paid));
    EXPECT_EQ(Shown(r, "coinstext"), std::to_string(paid));
}

TEST(OutcomeE2E, AnAiCarAtItsRewardZoneFirstLosesTheRaceAfterTheGreyFade) {
    Result r = Play("lost", 2);
    ASSERT_EQ(r.code, 0) << r.err;
    auto failed = r.Events("result", {{"page", "failed"}});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["reason"], "YOU Lose");
    EXPECT_FALSE(r.Events("text", {{"obj", "faildbytext"}, {"text", "YOU Lose"}}).empty());
    // The value -1 marks the full grey; one such event means that the fade ran once, and the
    // failed page is timed from it.
    auto grey = r.Events("saturation", {{"value", -1.0}});
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_NEAR(TimeOf(failed[0]) - TimeOf(grey[0]), 2.0, 0.02);
    EXPECT_FALSE(r.Events("facade", {{"call", "ShowAdAt"}, {"args", "levelFail,0.45,0.45"}}).empty());
    EXPECT_FALSE(r.Events("facade", {{"call", "ShowCSmallBanner"}}).empty());
    // A lost race must neither work out a score nor touch the coins.
    EXPECT_TRUE(r.Events("score").empty());
    EXPECT_EQ(Stored(r, "Coins"), 0);
}

// A lost race sets no best: the player's car that crosses the line behind the failed page shows no
// finish panel and keeps no best time or ghost.
TEST(OutcomeE2E, ACarCrossingTheLineAfterTheRaceIsLostSetsNoTime) {
    Result r = Play("lost_late", 2);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("result", {{"page", "failed"}}).size(), 1u);
    // Without this crossing the checks below would pass for the wrong reason, as a car that never
    // reached the line sets no time either.
    ASSERT_EQ(r.Events("finish", {{"car", "You"}}).size(), 1u) << "the car did reach the line";
    EXPECT_TRUE(r.Events("active", {{"obj", "finishpanel"}, {"on", true}}).empty());
    EXPECT_EQ(Stored(r, "BestTimeClassic2"), 0);
    // Looks for any write at all, since Stored reads only the integer field.
    EXPECT_TRUE(r.Events("store", {{"key", "GhostClassic2"}}).empty());
}

TEST(OutcomeE2E, WreckWithoutAVideoFails36SecondsAfterTheSaveMePage) {
    Result r = Play("wreck", 10);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("wreck").size(), 1u);
    auto page = r.Events("active", {{"obj", "saveme"}, {"on", true}});
    auto failed = r.Events("result", {{"page", "failed"}});
    ASSERT_EQ(page.size(), 1u);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["reason"], "Your car crash");
    // The counter's three figures come 1, 2 and 3 s after the page opens, and the failure 0.6 s
    // after the last of them.
    EXPECT_NEAR(TimeOf(failed[0]) - TimeOf(page[0]), 3.6, 0.02);
    std::string counter;
    // Keeps the last text shown up to the failure, so whatever the counter shows later does not
    // matter.
    for (const json& e : r.Events("text", {{"obj", "savemecountertext"}}))
        if (TimeOf(e) <= TimeOf(failed[0])) counter = e["text"];
    EXPECT_EQ(counter, "1");
    EXPECT_EQ(r.Events("active", {{"obj", "levelfailpage"}, {"on", true}}).size(), 1u);
    EXPECT_TRUE(r.Events("finish", {{"car", "You"}}).empty()) << "the wreck stops where it blew";

    // The wreck lies on its side turned 80 degrees; the camera keeps the heading it raced with and
    // looks on at the car, not across the track.
    auto cam = r.Events("pose", {{"obj", "Main Camera"}});
    auto car = r.Events("pose", {{"obj", "You"}});
    // The script records the camera twice, first while racing and then at the save-me page; the
    // order matters for the indexes below.
    ASSERT_EQ(cam.size(), 2u);
    ASSERT_EQ(car.size(), 1u);
    // Brings an angle into -180 to 180 degrees, so that 280 becomes -80 and a turn to either side
    // has the same absolute value.
    auto yaw = [](const json& p) { return std::remainder(p["ry"].get<double>(), 360.0); };
    EXPECT_NEAR(std::abs(yaw(car[0])), 80, 5) << "the wreck's turn";
    EXPECT_NEAR(yaw(cam[1]), yaw(cam[0]), 2) << "the camera's heading at the save-me page, and racing";
    const double dx = car[0]["x"].get<double>() - cam[1]["x"].get<double>();
    const double dz = car[0]["z"].get<double>() - cam[1]["z"].get<double>();
    // The arguments are x then z because a heading of 0 looks along z: a car 10 ahead in z gives 0
    // degrees, and one 10 to the side in x gives 90.
    const double towardsCar = std::atan2(dx, dz) * 180 / std::numbers::pi;
    // The difference is wrapped again, as two near headings can lie on either side of 180: 179 -
    // (-179) = 358 becomes -2.
    EXPECT_NEAR(std::remainder(towardsCar - yaw(cam[1]), 360.0), 0, 5) << "the car is straight ahead";
}

TEST(OutcomeE2E, EarnedVideoContinuesTheWreckUprightAtTheLaneCentreInNeutral) {
    Result r = Play("continue", 10);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("continue").size(), 1u);
    EXPECT_FALSE(r.Events("videocallback", {{"key", "saveme"}}).empty());
    auto car = r.Events("pose", {{"obj", "You"}});
    auto wreck = r.Events("pose", {{"obj", "lastpos"}});
    // The first pose is compared with the wreck's recorded place, the second shows that the car
    // stays in its lane afterwards.
    ASSERT_EQ(car.size(), 2u);
    ASSERT_EQ(wreck.size(), 1u);
    // Only the sideways position is reset, to the lane centre at 0; height and distance along the
    // track are the wreck's own.
    EXPECT_EQ(car[0]["x"], 0.0);
    EXPECT_EQ(car[0]["y"], wreck[0]["y"]);
    EXPECT_EQ(car[0]["z"], wreck[0]["z"]);
    for (const json& p : car)
        for (const char* axis : {"rx", "rz"}) {
            // A slight tilt the other way reads as almost a full turn, so the nearer way round
            // counts: 359.5 is half a degree off.
            const double a = p[axis];
            EXPECT_LT(std::min(a, 360 - a), 1.0) << axis << " at " << TimeOf(p) << ": upright";
        }
    EXPECT_LT(std::abs(car[1]["x"].get<double>()), 0.1) << "the continue locks sideways movement";
    auto gears = r.Events("gear");
    ASSERT_FALSE(gears.empty());
    EXPECT_EQ(gears.back()["gear"], 0) << "neutral since the wreck";
    // The last gear change comes before the continue, so the continue itself shifts nothing.
    EXPECT_LT(TimeOf(gears.back()), TimeOf(r.Events("continue")[0]));
    // No page at all is expected here, neither failed nor complete.
    EXPECT_TRUE(r.Events("result").empty()) << "the bar drains on, but the level no longer fails";
}

// The save-me counter's figures shown in [from, to), each with its time since `from`.
std::vector<std::pair<std::string, double>> CounterBetween(const Result& r, double from, double to) {
    // The range leaves out `to` itself, and empty texts are skipped because they clear the counter
    // instead of showing a figure.
    std::vector<std::pair<std::string, double>> shown;
    for (const json& e : r.Events("text", {{"obj", "savemecountertext"}}))
        if (TimeOf(e) >= from && TimeOf(e) < to && e["text"] != "")
            shown.emplace_back(e["text"], TimeOf(e) - from);
    return shown;
}

TEST(OutcomeE2E, ASecondWreckAfterAContinueGetsItsOwnFadeAndItsFullSaveMeTime) {
    Result r = Play("second_wreck", 10);
    ASSERT_EQ(r.code, 0) << r.err;
    auto wrecks = r.Events("wreck");
    auto pages = r.Events("active", {{"obj", "saveme"}, {"on", true}});
    auto grey = r.Events("saturation", {{"value", -1.0}});
    auto saved = r.Events("continue");
    ASSERT_EQ(wrecks.size(), 2u);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(grey.size(), 2u) << "each wreck fades to grey";
    ASSERT_EQ(pages.size(), 2u) << "each wreck opens the save-me page once";
    // These three checks give the order continue, second wreck, its fade, its page. The first
    // wreck's events cannot stand in for the second's, because the index 1 entries are used.
    EXPECT_LT(TimeOf(saved[0]), TimeOf(wrecks[1]));
    EXPECT_LT(TimeOf(wrecks[1]), TimeOf(grey[1]));
    EXPECT_LT(TimeOf(grey[1]), TimeOf(pages[1]));

    // The continue ends the first wreck's sequence: its counter stops with it.
    EXPECT_TRUE(CounterBetween(r, TimeOf(saved[0]), TimeOf(pages[1])).empty());
    // The second wreck's page counts from 3 and fails after its own 3.6 s, with "1" showing.
    auto failed = r.Events("result");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["page"], "failed");
    EXPECT_EQ(failed[0]["reason"], "Your car crash");
    EXPECT_NEAR(TimeOf(failed[0]) - TimeOf(pages[1]), 3.6, 0.02);
    // The small addition lets a figure shown at the very moment of the failure count too, as the
    // range is open at its end.
    auto counted = CounterBetween(r, TimeOf(pages[1]), TimeOf(failed[0]) + 1e-9);
    ASSERT_EQ(counted.size(), 3u);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        // The figures run "3", "2", "1" at 1, 2 and 3 s after the page opens. The size check above
        // keeps the unsigned 3 - i from wrapping.
        EXPECT_EQ(counted[i].first, std::to_string(3 - i));
        EXPECT_NEAR(counted[i].second, 1.0 + static_cast<double>(i), 0.02);
    }
    // The second wreck lies near the finish line: falling over it wins nothing.
    EXPECT_TRUE(r.Events("finish", {{"car", "You"}}).empty());
    EXPECT_TRUE(r.Events("timescale", {{"value", 0.4}}).empty()) << "no boost page for a wreck";
    // The failed page is the last word: the save-me page does not open over it.
    EXPECT_EQ(r.Events("active", {{"obj", "levelfailpage"}, {"on", true}}).size(), 1u);
    // The page's last closing carries the same `f` as the failure, so it was closed together with
    // it and not at some later point.
    EXPECT_EQ(r.Events("active", {{"obj", "saveme"}, {"on", false}}).back()["f"], failed[0]["f"]);
}

// One button's run: `script` picks the script file through Play and also labels the failures.
struct ButtonCase {
    const char* script;
    int payouts;  // times the race's reward reaches the coins
};

TEST(OutcomeE2E, NextLevelAdvancesOneLevelAndTheDoubleRewardPaysTwice) {
    for (const ButtonCase& c : {ButtonCase{"next", 1}, ButtonCase{"claim2x", 2}}) {
        Result r = Play(c.script, 1);
        ASSERT_EQ(r.code, 0) << c.script << ": " << r.err;
        const long long reward = r.Events("score").at(0)["reward"];
        // The profile starts without coins, so the total is the payouts alone: a reward of 500
        // leaves 500 after "next" and 1000 after "claim2x".
        EXPECT_EQ(Stored(r, "Coins"), c.payouts * reward) << c.script;
        EXPECT_EQ(Stored(r, "Level"), 2) << c.script;
        // One load for the race played and one for the level that follows.
        EXPECT_EQ(r.Events("scene", {{"name", "InGames"}}).size(), 2u) << c.script;
        // The label is written for both races, so the last text is the one that belongs to the new
        // level.
        EXPECT_EQ(r.Events("text", {{"obj", "levelnotext"}}).back()["text"], "LEVEL 2") << c.script;
        EXPECT_FALSE(r.Events("facade", {{"call", "HideAll"}}).empty()) << c.script;
    }
}

TEST(OutcomeE2E, RetryReloadsTheSameLevel) {
    Result r = Play("retry", 2);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("scene", {{"name", "InGames"}}).size(), 2u);
    EXPECT_EQ(r.Events("text", {{"obj", "levelnotext"}, {"text", "LEVEL 2"}}).size(), 2u);
    // Play stored level 2 in a separate run whose trace is not here, so a write found now could
    // only come from the retry.
    EXPECT_TRUE(r.Events("store", {{"key", "Level"}}).empty()) << "the level is not rewritten";
    // Equal counts mean that no time scale other than 1 was set during the run.
    EXPECT_EQ(r.Events("timescale", {{"value", 1.0}}).size(), r.Events("timescale").size());
}

TEST(OutcomeE2E, RepeatedRestartsFromThePauseLeaveARaceThatIsWonAndRanked) {
    Result r = Play("restart", 4);
    ASSERT_EQ(r.code, 0) << r.err;
    // 26 set-ups of two AI cars each: the pool of 39 names is refilled on the way.
    auto ai = r.Events("aicar");
    ASSERT_EQ(ai.size(), 2u * 27);
    // The events come in pairs, one pair for each set-up, so i and i + 1 are the two cars of the
    // same race. Names must differ within a pair, while each model is compared with the one in the
    // same place of the first pair.
    for (std::size_t i = 0; i + 1 < ai.size(); i += 2) {
        EXPECT_NE(ai[i]["car"], ai[i + 1]["car"]) << "set-up " << i / 2;
        EXPECT_EQ(ai[i]["model"], ai[0]["model"]) << "the restarted race keeps the first race's models";
        EXPECT_EQ(ai[i + 1]["model"], ai[1]["model"]);
    }
    // The lane copies are made once: every AI car crosses one finish line, not one per restart.
    for (std::size_t i = ai.size() - 2; i < ai.size(); ++i)
        EXPECT_LE(r.Events("zone", {{"car", ai[i]["car"]}, {"tag", "Finish"}}).size(), 1u) << ai[i]["car"];
    auto won = r.Events("finish", {{"car", "You"}});
    ASSERT_EQ(won.size(), 1u);
    // A counter that kept its value over the restarts would rank the winner lower than first.
    EXPECT_EQ(won[0]["rank"], 1) << "the finish counter starts again with the restart";
    EXPECT_EQ(r.Events("result").size(), 1u);
    EXPECT_EQ(r.Events("result", {{"page", "complete"}}).size(), 1u);
    EXPECT_EQ(r.Events("score").size(), 1u);
    // Three cars race, the player's and two AI cars, so a higher rank would mean that cars of an
    // earlier set-up are still counted.
    for (const json& e : r.Events("rank")) EXPECT_LE(e["rank"], 3);
}

}  // namespace
