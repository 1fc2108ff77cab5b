// The garage driven by scripts: buying a car, the shortage dialog and the store, the settings and
// the store, an engine upgrade, the daily reward's cycle over four days, the profile name on the
// car and in the rank row, and the rate dialog's fifth star.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

Result Play(const std::string& name) {
    return RunGame({"--headless", "--data-dir", TempDir(name).string(), "--clock", "2026-12-23 19:05:09",
                    "--seed", "7", "--script", ScriptPath("garage_" + name + ".script").string()});
}

// The last value the run stored under a key, as the trace wrote it (null when it stored none).
json Stored(const Result& r, const std::string& key) {
    auto writes = r.Events("store", {{"key", key}});
    if (writes.empty()) return nullptr;
    const json& w = writes.back();
    return w.contains("int") ? w["int"] : w["str"];
}

std::vector<std::string> Pages(const Result& r) {
    std::vector<std::string> out;
    for (const json& e : r.Events("menu"))
        out.push_back(e["page"].get<std::string>() + "/" + e["last"].get<std::string>());
    return out;
}

TEST(GarageE2E, TheSecondCarBoughtWithExactlyItsPriceLeavesNoCoinsAndIsThePlayersCar) {
    Result r = Play("buy_exact");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("text", {{"obj", "carcoispricestext"}, {"text", "4000"}}).size(), 1u);
    EXPECT_EQ(Stored(r, "Coins"), 0);
    EXPECT_EQ(Stored(r, "IsCarUnlock2"), "true");
    EXPECT_EQ(Stored(r, "car"), 2);
    EXPECT_EQ(r.Events("text", {{"obj", "destMTxt"}, {"text", "You just unlock a new Cars"}}).size(), 1u);
    EXPECT_EQ(r.Events("flash", {{"sign", "-"}}).size(), 1u) << "the coin bar flashes red";
    // Leaving the selection rebuilds the player's car as car 2, with the two back clicks.
    auto back = r.Events("tap", {{"obj", "BackButton"}}).at(0)["f"];
    int clicks = 0;
    for (const json& s : r.Events("sound", {{"name", "BackClick"}})) clicks += s["f"] == back ? 1 : 0;
    EXPECT_EQ(clicks, 2);
    // The drag turned the car shown against the movement: 20 degrees a unit, in ten steps.
    auto turns = r.Events("turn", {{"obj", "cars2"}});
    ASSERT_EQ(turns.size(), 10u);
    EXPECT_EQ(turns[0]["yaw"], 66);
    EXPECT_EQ(turns.back()["yaw"], 48);
    auto tuning = r.Events("tuning");
    ASSERT_FALSE(tuning.empty());
    EXPECT_EQ(tuning.back()["car"], 2);
    EXPECT_EQ(Pages(r), (std::vector<std::string>{"cars/", "menu/"}));
}

// The car rebuilt when the selection closes carries the player's name, as the scene's own car does.
TEST(GarageE2E, ACarBoughtInTheGarageRacesUnderThePlayersName) {
    Result r = Play("buy_then_race");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Stored(r, "car"), 2);
    auto finish = r.Events("finish");
    ASSERT_FALSE(finish.empty());
    EXPECT_EQ(finish.front()["car"], "You");
    EXPECT_TRUE(r.Events("finish", {{"car", "Car2"}}).empty());
}

TEST(GarageE2E, OneCoinShortShowsTheDialogWhoseYesOpensTheStoreAndBackReturnsToTheCars) {
    Result r = Play("buy_short");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("text", {{"obj", "titleTxt"}, {"text", "OOPS!"}}).size(), 1u);
    EXPECT_EQ(r.Events("active", {{"obj", "yesNoGroup"}, {"on", true}}).size(), 1u);
    EXPECT_EQ(Stored(r, "Coins"), 3999) << "nothing is charged";
    EXPECT_EQ(Stored(r, "IsCarUnlock2"), nullptr);
    EXPECT_EQ(Stored(r, "car"), 1) << "the locked car is not made current";
    EXPECT_EQ(Pages(r), (std::vector<std::string>{"cars/", "store/cars", "cars/cars"}));
    const auto shown = r.Events("stats");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["car"], 2) << "back on the car the player was buying";
    EXPECT_EQ(r.Events("facade", {{"call", "ShowAdAt"}, {"args", "store,0.45,0.45"}}).size(), 1u);
    auto pages = r.Events("active", {{"obj", "storepage"}});
    ASSERT_EQ(pages.size(), 3u);  // made off, shown, hidden
    EXPECT_EQ(pages[2]["on"], false);
}

TEST(GarageE2E, TheStoreOpenedFromTheSettingsReturnsToTheSettings) {
    Result r = Play("store_from_settings");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Pages(r), (std::vector<std::string>{"settings/", "store/settings", "settings/settings",
                                                  "menu/settings"}));
    // The settings page stays up under the store and leaves only with its own close button.
    auto settings = r.Events("active", {{"obj", "settingspage"}});
    ASSERT_EQ(settings.size(), 3u);  // hidden as its toggles have loaded, shown, closed
    EXPECT_EQ(settings[1]["on"], true);
    EXPECT_EQ(settings[2]["f"], r.Events("tap", {{"obj", "onclosesettings"}}).at(0)["f"]);
}

TEST(GarageE2E, AnEngineUpgradeRaisesTheGearSpeedsOfTheNextTuning) {
    Result r = Play("engine_upgrade");
    ASSERT_EQ(r.code, 0) << r.err;
    auto tuning = r.Events("tuning");
    ASSERT_GE(tuning.size(), 2u);
    const json& before = tuning[tuning.size() - 2];
    const json& after = tuning.back();
    EXPECT_EQ(before["gearSpeed"], "0,70,120,170,220,270");
    EXPECT_EQ(after["engine"], 2);
    EXPECT_EQ(after["gearSpeed"], "0,75,127,179,231,283");
    EXPECT_EQ(Stored(r, "Coins"), 0) << "the record's price, 500";
    EXPECT_EQ(r.Events("text", {{"obj", "carenginepersentage"}, {"text", "2%"}}).size(), 1u);
}

TEST(GarageE2E, FourClaimsOnFourDaysCycleTheDaysAndTheFourthGivesTheNextCar) {
    Result r = Play("daily_cycle");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> offered;
    for (const json& e : r.Events("interactable", {{"on", true}}))
        if (e["obj"].get<std::string>().rfind("claimButton", 0) == 0) offered.push_back(e["obj"]);
    EXPECT_EQ(offered, (std::vector<std::string>{"claimButton1", "claimButton2", "claimButton3",
                                                 "claimButton4", "claimButton1"}));
    std::vector<long long> days;
    for (const json& e : r.Events("store", {{"key", "GameDay"}})) days.push_back(e["int"]);
    EXPECT_EQ(days, (std::vector<long long>{2, 3, 4, 1}));
    EXPECT_EQ(Stored(r, "Coins"), 300 + 500 + 800);
    EXPECT_EQ(Stored(r, "IsCarUnlock2"), "true") << "day 4 gives the next car";
    EXPECT_EQ(Stored(r, "car"), 1) << "without making it current";
    EXPECT_EQ(r.Events("store", {{"key", "IsNotificationSet"}, {"int", 0}}).size(), 4u)
        << "each claim has the reminders scheduled anew";
    // Each claim starts the next period: a day from the claim.
    auto panel = r.Events("tween", {{"obj", "panel"}});
    ASSERT_EQ(panel.size(), 9u);  // in and out four times, in once more
    EXPECT_EQ(panel[0]["to"], "x=1 y=1 z=1");
    EXPECT_EQ(panel[0]["time"], 0.25);
    EXPECT_EQ(panel[0]["delay"], 0.12);
    EXPECT_EQ(panel[0]["ease"], "easeInCirc");
    EXPECT_EQ(panel[1]["to"], "x=0 y=0 z=0");
}

// A script from text, on a profile of its own, with the device's clock and language.
Result PlayText(const std::string& dir, const std::string& script, const std::string& clock,
                const std::string& lang) {
    return RunGame({"--headless", "--data-dir", dir, "--clock", clock, "--seed", "7", "--script", "-"},
                   {"LANG=" + lang, "LC_ALL=", "LC_TIME="}, &script);
}

// When a claim of the daily reward was offered: the game-clock times its day buttons became
// pressable.
std::vector<double> ClaimsOffered(const Result& r) {
    std::vector<double> at;
    for (const json& e : r.Events("interactable", {{"on", true}}))
        if (e["obj"].get<std::string>().rfind("claimButton", 0) == 0) at.push_back(e["t"].get<double>());
    return at;
}

TEST(GarageE2E, AStoredEndAYearAheadIsClaimableWithinADayOfWaiting) {
    // A clock set back a year left the end a year ahead of the device's time.
    const std::string script =
        "store str DailyReward 6/1/2027 10:00:00 AM\n"
        "call scene InGames\n"
        "wait 3\n"
        "call clock +86400\n"
        "wait 3\n"
        "quit\n";
    Result r = PlayText(TempDir("daily-year").string(), script, "2026-06-01 10:00:00", "en_US.UTF-8");
    ASSERT_EQ(r.code, 0) << r.err;
    auto offered = ClaimsOffered(r);
    ASSERT_EQ(offered.size(), 1u) << "claimable once the day has passed, not in a year";
    const auto moved = r.Events("text", {{"obj", "nextrewardtext"}});
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front()["text"], "next reward in 24:00:00") << "the wait shown is a day, not 366";
    EXPECT_EQ(Stored(r, "DailyReward"), "6/2/2026 10:00:00 AM") << "brought back to a day from now, written";
    EXPECT_GT(offered[0], 3.0) << "not before the day has passed";
}

TEST(GarageE2E, AChangeOfTheDevicesLanguageKeepsTheWait) {
    const std::string dir = TempDir("daily-lang").string();
    Result claimed =
        PlayText(dir, "wait 1.2\ntap claimButton1\nframes 30\nquit\n", "2026-06-01 10:00:00", "en_US.UTF-8");
    ASSERT_EQ(claimed.code, 0) << claimed.err;
    ASSERT_EQ(ClaimsOffered(claimed).size(), 1u);
    EXPECT_EQ(Stored(claimed, "DailyRewardCulture"), "en-US");
    // An hour later, in German.
    Result later = PlayText(dir, "wait 3\nquit\n", "2026-06-01 11:00:00", "de_DE.UTF-8");
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_TRUE(ClaimsOffered(later).empty()) << "no claim open an hour after the last";
    auto wait = later.Events("text", {{"obj", "nextrewardtext"}});
    ASSERT_FALSE(wait.empty());
    EXPECT_EQ(wait.front()["text"].get<std::string>().rfind("next reward in 23:00:0", 0), 0u)
        << wait.front()["text"];
}

TEST(GarageE2E, AStampNoCultureReadsRestartsThePeriodAndPaysNothing) {
    const std::string script =
        "store str DailyReward 32.13.2026 99:00\n"
        "call scene InGames\n"
        "wait 3\n"
        "quit\n";
    Result r = PlayText(TempDir("daily-bad").string(), script, "2026-06-01 10:00:00", "de_DE.UTF-8");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ClaimsOffered(r).empty());
    EXPECT_EQ(Stored(r, "DailyReward"), "02.06.2026 10:00:00") << "a day from now, in the device's culture";
    EXPECT_EQ(Stored(r, "DailyRewardCulture"), "de-DE");
    EXPECT_FALSE(r.Events("log", {{"msg",
                                   "SubTimer: the end time under \"DailyReward\" (\"32.13.2026 99:00\") "
                                   "is no date; a new period starts"}})
                     .empty());
}

TEST(GarageE2E, TheGarageShowsTheCarsMeasuredFiguresAndWhatTheNextStepChanges) {
    Result r = Play("stats");
    ASSERT_EQ(r.code, 0) << r.err;
    auto stats = r.Events("stats");
    ASSERT_GE(stats.size(), 3u);
    auto tuning = r.Events("tuning");
    ASSERT_GE(tuning.size(), 2u);
    // The top speed is the dial's highest reading flat out: the top gear's top speed.
    auto topGear = [](const json& t) {
        const std::string list = t["gearSpeed"];
        return std::stod(list.substr(list.rfind(',') + 1));
    };
    const json& stock = stats.front();
    EXPECT_EQ(stock["car"], 1);
    EXPECT_EQ(stock["top"].get<double>(), topGear(tuning.front()));
    EXPECT_GT(stock["zero100"].get<double>(), 1);
    EXPECT_GT(stock["boost"].get<double>(), 0);
    const std::string before = "top speed " + std::to_string(stock["top"].get<int>()) + " \u2192 ";
    auto next = r.Events("text", {{"obj", "enginenext"}});
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front()["text"].get<std::string>().rfind(before, 0), 0u) << next.front()["text"];
    // After the engine upgrade: a higher top speed, a quicker 0 - 100, and the boost (the engine's
    // torque times the boost factor) no weaker.
    json upgraded;
    for (const json& e : stats)
        if (e["car"] == 1 && e["top"].get<double>() > stock["top"].get<double>()) upgraded = e;
    ASSERT_FALSE(upgraded.is_null());
    EXPECT_LT(upgraded["zero100"].get<double>(), stock["zero100"].get<double>());
    EXPECT_GE(upgraded["boost"].get<double>(), stock["boost"].get<double>());
    EXPECT_NE(next.back()["text"], next.front()["text"]) << "the next step is the one after";
    // The car selection shows the shown car's own figures.
    const json& shown = stats.back();
    EXPECT_EQ(shown["car"], 6);
    EXPECT_GT(shown["top"].get<double>(), upgraded["top"].get<double>());
    EXPECT_LT(shown["zero100"].get<double>(), upgraded["zero100"].get<double>());
    auto line = r.Events("text", {{"obj", "selectedcarstats"}});
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back()["text"].get<std::string>().rfind(
                  "TOP " + std::to_string(shown["top"].get<int>()) + " km/h", 0),
              0u)
        << line.back()["text"];
}

TEST(GarageE2E, ASavedNameDrivesTheCarAndFillsItsRankRow) {
    Result r = Play("name");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> notes;
    for (const json& e : r.Events("text", {{"obj", "nameerrortext"}})) notes.push_back(e["text"]);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Note: invalid username", "Note: username between 5-12 words", ""}));
    EXPECT_EQ(Stored(r, "Name"), "Racer_07");
    EXPECT_EQ(r.Events("text", {{"obj", "textyourname"}, {"text", "Racer_07"}}).size(), 1u);
    EXPECT_EQ(r.Events("finish", {{"car", "Racer_07"}}).size(), 1u);
    EXPECT_FALSE(r.Events("text", {{"obj", "ranknames1"}, {"text", "1. Racer_07 "}}).empty());
}

// From level 11 on the opponents are strong enough that a lazy shift loses and a prompt one wins.
TEST(GarageE2E, BeyondLevelTenOnlyPromptShiftingWins) {
    std::string script;
    {
        std::ifstream in(ScriptPath("garage_level11.script"));
        script.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* at : {"0.6", "0.95"}) {
        std::string text = "call autoshift at " + std::string(at) + "\n" + script;
        Result r = RunGame({"--headless", "--data-dir", TempDir(std::string("level11-") + at).string(),
                            "--seed", "7", "--script", "-"},
                           {}, &text);
        ASSERT_EQ(r.code, 0) << r.err;
        auto result = r.Events("result");
        ASSERT_EQ(result.size(), 1u) << at;
        EXPECT_EQ(result[0]["page"], std::string(at) == "0.6" ? "complete" : "failed")
            << "shifting at " << at;
    }
}

TEST(GarageE2E, TheFifthStarOpensTheStoreLinkAndRecordsTheRating) {
    Result r = Play("rate");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Stored(r, "IsNeverRate"), "true") << "the game's own dialog is offered once";
    EXPECT_EQ(r.Events("color", {{"rgba", "255,255,255,255"}}).size(), 5u);
    auto link = r.Events("facade", {{"call", "DirectRateLink"}});
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(Stored(r, "IsRated"), "true");
    auto closed = r.Events("active", {{"obj", "ratepopup"}, {"on", false}});
    ASSERT_EQ(closed.size(), 2u);  // made off, closed
    EXPECT_NEAR(closed[1]["t"].get<double>() - link[0]["t"].get<double>(), 0.5, 0.02);
}

}  // namespace
