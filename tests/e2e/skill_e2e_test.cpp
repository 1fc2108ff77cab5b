// Shifting that takes skill, driven by scripts: the Pro handling's goals level by level (the green
// window wins, early shifting loses, tapping every gear at once and the autoshift are slower), the
// cues and the report in both handlings, the ghost of a best run replayed at any frame rate and a
// tampered one dropped, the handling's choice, and the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

constexpr double kStep = 0.02;  // the physics' fixed step

double TimeOf(const json& e) {
    return e["t"].get<double>();
}

// A race on a profile whose saved level is `level` (a script's stores come after the race's
// set-up, so the level is stored by a run of its own first).
Result Race(const std::string& name, int level, const std::string& script, const fs::path& data = {},
            std::vector<std::string> extra = {}) {
    const fs::path dir = data.empty() ? TempDir(name) : data;
    const std::string save = "store int Level " + std::to_string(level) + "\n";
    Result saved = RunGame({"--headless", "--data-dir", dir.string(), "--script", "-"}, {}, &save);
    EXPECT_EQ(saved.code, 0) << saved.err;
    std::vector<std::string> args{"--headless", "--data-dir", dir.string(), "--seed", "7", "--script", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, {}, &script);
}

// The ways to shift of the table. Each launches at the countdown's end (gear 1 tapped then) but
// the autoshift, which engages gear 1 at the tap to play and shifts at 95% of the rev limit.
std::string Shifting(const std::string& policy) {
    const std::string start = "call handling pro\n";
    const std::string atGo = "wait 0.2\ntap TapToPlay\nwait 3\ntap ChangeGearTo1\n";
    const std::string end = "wait-for finishtime 120\nwait 12\nquit\n";
    auto at = [&](const char* f) {
        return start + "call autoshift at " + f + "\n" + atGo + "call autoshift on\n" + end;
    };
    if (policy == "good") return at("1");
    if (policy == "early") return at("0.6");
    if (policy == "late") return at("1.25");
    if (policy == "tap-all")
        return start + atGo + "tap ChangeGearTo2\ntap ChangeGearTo3\ntap ChangeGearTo4\ntap ChangeGearTo5\n" +
               end;
    return start + "call autoshift on\nwait 0.2\ntap TapToPlay\n" + end;  // autoshift
}

struct Outcome {
    double time = -1;  // the race's finish time (its fixed steps)
    int rank = 0;
    std::string page;  // complete | failed
    std::vector<std::string> cues;
};

Outcome Raced(int level, const std::string& policy) {
    Result r = Race("pro_" + policy, level, Shifting(policy));
    EXPECT_EQ(r.code, 0) << r.err;
    Outcome o;
    auto times = r.Events("finishtime");
    if (!times.empty()) o.time = times[0]["time"];
    auto finish = r.Events("finish", {{"car", "You"}});
    if (!finish.empty()) o.rank = finish[0]["rank"];
    auto result = r.Events("result");
    if (!result.empty()) o.page = result[0]["page"];
    for (const json& s : r.Events("shift")) o.cues.push_back(s["cue"]);
    return o;
}

bool HasAi(int level) {
    return level >= 2;  // level 1 races alone
}

// The goals, measured: shifting in the green window (at each gear's best point, and at the
// window's edges) wins every level; at 60% of each window the race is lost on every level with AI
// cars; tapping every gear at once is 1.5 s or more slower on level 1; the autoshift (95% of the
// rev limit) loses 0.3 to 1.0 s against the perfect shifter. The table of the levels 1, 5, 10, 15
// and 20 is printed.
TEST(SkillE2E, ProShiftingInTheGreenWindowWinsEveryLevelAndEarlyShiftingLoses) {
    std::map<std::pair<int, std::string>, Outcome> seen;
    for (int level = 1; level <= 20; ++level)
        for (const char* policy : {"good", "early"}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", " + policy);
            const Outcome o = Raced(level, policy);
            seen[{level, policy}] = o;
            if (std::string(policy) == "good") {
                EXPECT_EQ(o.page, "complete");
                EXPECT_EQ(o.rank, 1);
                EXPECT_EQ(o.cues, std::vector<std::string>(4, "PERFECT"));
            } else {
                EXPECT_EQ(o.cues, std::vector<std::string>(4, "EARLY"));
                if (HasAi(level)) {
                    EXPECT_EQ(o.page, "failed") << "finished in " << o.time << " s";
                }
            }
        }
    std::string table = "| level | good | early | late | tap-all | autoshift |\n|---|---|---|---|---|---|\n";
    for (int level : {1, 5, 10, 15, 20}) {
        SCOPED_TRACE("level " + std::to_string(level));
        for (const char* policy : {"late", "tap-all", "autoshift"})
            seen[{level, policy}] = Raced(level, policy);
        const double good = seen[{level, "good"}].time;
        const Outcome& autoshift = seen[{level, "autoshift"}];
        EXPECT_GE(autoshift.time - good, 0.3);
        EXPECT_LE(autoshift.time - good, 1.0);
        const Outcome& late = seen[{level, "late"}];
        const Outcome& tapAll = seen[{level, "tap-all"}];
        EXPECT_GT(late.time, good);
        EXPECT_GT(tapAll.time, good);
        table += "| " + std::to_string(level);
        for (const char* policy : {"good", "early", "late", "tap-all", "autoshift"}) {
            const Outcome& o = seen[{level, policy}];
            char cell[64];
            std::snprintf(
                cell, sizeof cell, " | %.2f s, %s%s", o.time, o.page == "complete" ? "won" : "lost",
                o.page == "complete" && o.rank != 1 ? (" (" + std::to_string(o.rank) + ".)").c_str() : "");
            table += cell;
        }
        table += " |\n";
    }
    const double tapAllLost = seen[{1, "tap-all"}].time - seen[{1, "good"}].time;
    EXPECT_GE(tapAllLost, 1.5);
    // Shifting at the green window's edges still wins.
    for (int level : {2, 10, 20})
        for (const char* f : {"0.94", "1.06"}) {
            SCOPED_TRACE("level " + std::to_string(level) + " at " + f);
            std::string script = Shifting("good");
            script.replace(script.find("at 1\n"), 5, std::string("at ") + f + "\n");
            Result r = Race("edge", level, script);
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.Events("finish", {{"car", "You"}}).at(0)["rank"], 1);
            for (const json& s : r.Events("shift")) EXPECT_NE(s["cue"], "EARLY");
        }
    std::cout << "Pro, starter car at stock, seed 7 (finish time from the start signal):\n" << table;
}

// The Classic race keeps its law: the autoshift's shifts at 95% of the top speed are PERFECT, the
// launch before the countdown's end EARLY, and the report on the level-complete page counts them.
TEST(SkillE2E, ClassicCuesTheShareOfTheTopSpeedAndReportsOnBothResultPages) {
    Result r = Race("classic", 1, "call autoshift on\nwait 0.2\ntap TapToPlay\nwait-for result 60\nquit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto shifts = r.Events("shift");
    ASSERT_EQ(shifts.size(), 4u);
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        EXPECT_EQ(shifts[i]["gear"], static_cast<int>(i) + 2);
        EXPECT_EQ(shifts[i]["cue"], "PERFECT");
        EXPECT_NEAR(shifts[i]["fraction"].get<double>(), 0.955, 0.01);
        EXPECT_FALSE(shifts[i].contains("rpm"));
    }
    auto launch = r.Events("launch");
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0]["cue"], "EARLY");
    EXPECT_NEAR(launch[0]["ms"].get<int>(), -3000, 40) << "gear 1 came with the tap to play";
    auto report = r.Events("report");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0]["shifts"], 4);
    const double time = r.Events("finishtime").at(0)["time"];
    EXPECT_EQ(report[0]["time"], time);
    EXPECT_EQ(report[0]["best"], time) << "the first run is the best";
    EXPECT_FALSE(r.Events("text", {{"obj", "reportrow0"}, {"text", "LAUNCH  EARLY  +0 ms"}}).empty());
    EXPECT_FALSE(r.Events("active", {{"obj", "shiftreport"}, {"on", true}}).empty());
    EXPECT_EQ(r.Events("text", {{"obj", "shiftcue"}, {"text", "PERFECT"}}).size(), 1u)
        << "one text, four shows";
    // A lost race: the report comes with the failed page, without a time.
    Result lost = Race("classic_lost", 12,
                       "wait 0.2\ntap TapToPlay\nwait 3.1\ntap ChangeGearTo1\nwait-for result 60\nquit\n");
    ASSERT_EQ(lost.code, 0) << lost.err;
    ASSERT_EQ(lost.Events("result", {{"page", "failed"}}).size(), 1u);
    auto failed = lost.Events("report");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0]["time"].is_null());
    EXPECT_EQ(failed[0]["shifts"], 0);
}

// Plays `handling` on level 1 without shifting until the ghost has crossed the line, then traces
// where the ghost's car is.
std::string WatchGhost(const std::string& handling) {
    return "call handling " + handling +
           "\nwait 0.2\ntap TapToPlay\nwait-for ghostfinish 60\ncall pose GhostCar1\nquit\n";
}

// The same, for a ghost that is not to be: standing until well past its time.
std::string StandAt(const std::string& handling) {
    return "call handling " + handling + "\nwait 0.2\ntap TapToPlay\nwait 16\nquit\n";
}

std::string RecordRun(const std::string& handling) {
    return "call handling " + handling +
           "\ncall autoshift at 1\nwait 0.2\ntap TapToPlay\nwait 3\ntap ChangeGearTo1\ncall autoshift on\n"
           "wait-for result 60\nquit\n";
}

// A best run recorded at 60 frames a second replays to its own time, to the step, in runs at 30,
// 60 and 144: the ghost moves at the fixed step it was recorded with, whatever the display does.
TEST(SkillE2E, AGhostReplaysToItsStoredTimeAtAnyFrameRate) {
    for (const char* handling : {"classic", "pro"}) {
        SCOPED_TRACE(handling);
        const fs::path data = TempDir(std::string("ghost_") + handling);
        Result first = Race("record", 1, RecordRun(handling), data);
        ASSERT_EQ(first.code, 0) << first.err;
        ASSERT_EQ(first.Events("finishtime").size(), 1u);
        const double stored = first.Events("finishtime")[0]["time"];
        const std::string key =
            std::string("Ghost") + (std::string(handling) == "pro" ? "Pro" : "Classic") + "1";
        ASSERT_EQ(first.Events("store", {{"key", key}}).size(), 1u) << "the first finish is the best";
        EXPECT_TRUE(first.Events("ghost").empty()) << "no ghost on the first run";
        for (const char* dt : {"0.0333333", "0.0166667", "0.00694444"}) {
            SCOPED_TRACE(std::string("--dt ") + dt);
            const std::string watch = WatchGhost(handling);
            Result r = RunGame(
                {"--headless", "--data-dir", data.string(), "--seed", "7", "--dt", dt, "--script", "-"}, {},
                &watch);
            ASSERT_EQ(r.code, 0) << r.err;
            auto ghost = r.Events("ghost");
            ASSERT_EQ(ghost.size(), 1u);
            EXPECT_EQ(ghost[0], (json{{"f", ghost[0]["f"]},
                                      {"t", ghost[0]["t"]},
                                      {"ev", "ghost"},
                                      {"level", 1},
                                      {"time", stored},
                                      {"verified", true}}));
            auto line = r.Events("ghostfinish");
            ASSERT_EQ(line.size(), 1u);
            EXPECT_EQ(line[0]["time"], stored);
            const double go = TimeOf(r.Events("text", {{"obj", "textStartCounter"}, {"text", ""}}).at(0));
            // The race's steps run from the first fixed step after the countdown's end, which the
            // fixed steps' accumulator may bring up to a step sooner than a step later.
            EXPECT_GE(TimeOf(line[0]) - go, stored - kStep - 1e-6);
            EXPECT_LE(TimeOf(line[0]) - go, stored + std::stod(dt) + 1e-6);
            auto pose = r.Events("pose", {{"obj", "GhostCar1"}});
            ASSERT_EQ(pose.size(), 1u) << "the ghost's car is in the race";
            EXPECT_NEAR(pose[0]["z"].get<double>(), 230, 3) << "at the finish line";
            EXPECT_TRUE(r.Events("store", {{"key", key}}).empty()) << "standing still beats nothing";
        }
    }
}

std::string Text(const Result& dump, const std::string& key) {
    const json store = json::parse(dump.out.substr(dump.out.find('{')), nullptr, false);
    return store.contains(key) ? store[key].get<std::string>() : std::string();
}

// A stored ghost whose replay does not give its time (its drive or its time edited, or its text
// not a record at all), or whose time is not the level's best, is dropped with a log line, and the
// best time with it.
TEST(SkillE2E, ATamperedGhostIsDroppedWithItsBestTime) {
    const fs::path data = TempDir("tamper");
    Result first = Race("record", 1, RecordRun("pro"), data, {"--dump-store"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string ghost = Text(first, "GhostPro1");
    ASSERT_FALSE(ghost.empty());
    const int best = first.Events("store", {{"key", "BestTimePro1"}}).at(0)["int"];
    const std::string steps = "\"steps\":" + std::to_string(best / 20);
    ASSERT_NE(ghost.find(steps), std::string::npos);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = ghost;
        return t.replace(t.find(from), from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        int best;
        const char* why;
    };
    const std::string faster = "\"steps\":" + std::to_string(best / 20 - 15);
    const std::string secondGear = edited(",2,0.0]", ",3,0.0]");  // third gear where second was
    for (const Case& c :
         {Case{"a faster time claimed", edited(steps, faster), best - 300, "its replay finishes in"},
          Case{"the drive edited", secondGear, best, "its replay finishes in"},
          Case{"not a record", "{\"v\":1,\"steps\":1}", best, "unreadable"},
          Case{"a best time that is not the ghost's", ghost, best - 100, "is not the level's best"}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = TempDir("tampered");
        fs::copy(data, dir, fs::copy_options::recursive);
        const std::string store =
            "store str GhostPro1 " + c.text + "\nstore int BestTimePro1 " + std::to_string(c.best) + "\n";
        Result stored = RunGame({"--headless", "--data-dir", dir.string(), "--script", "-"}, {}, &store);
        ASSERT_EQ(stored.code, 0) << stored.err;
        const std::string watch = StandAt("pro");
        Result r =
            RunGame({"--headless", "--data-dir", dir.string(), "--seed", "7", "--script", "-"}, {}, &watch);
        ASSERT_EQ(r.code, 0) << r.err;
        auto loaded = r.Events("ghost");
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0]["verified"], false);
        bool logged = false;
        for (const json& e : r.Events("log"))
            logged |=
                e["msg"].get<std::string>().find("ghost of level 1 (pro) dropped: ") != std::string::npos &&
                e["msg"].get<std::string>().find(c.why) != std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_EQ(r.Events("store", {{"key", "GhostPro1"}, {"str", ""}}).size(), 1u);
        EXPECT_EQ(r.Events("store", {{"key", "BestTimePro1"}, {"int", 0}}).size(), 1u);
        EXPECT_TRUE(r.Events("ghostfinish").empty());
        EXPECT_EQ(r.trace.back()["ev"], "quit") << "the run goes on";
    }
}

// The settings page's HANDLING row switches and keeps the choice; --handling is the run's; a race
// is run in the handling in force at its tap to play; `call ghost off` loads no ghost.
TEST(SkillE2E, TheHandlingIsChosenOnTheSettingsPageOrForARun) {
    const fs::path data = TempDir("handling");
    Result r = Race("choose", 1,
                    "tap Onsettings\nwait 0.5\ntap OnHandling\nwait 0.3\ntap onclosesettings\nwait 0.5\n"
                    "call autoshift on\ntap TapToPlay\nwait-for finishtime 60\nquit\n",
                    data);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("handling").size(), 1u);
    EXPECT_EQ(r.Events("handling")[0]["name"], "pro");
    EXPECT_EQ(r.Events("store", {{"key", "Handling"}, {"str", "pro"}}).size(), 1u);
    ASSERT_FALSE(r.Events("shift").empty());
    EXPECT_TRUE(r.Events("shift").at(0).contains("rpm")) << "the race after the choice is Pro";
    // The next start keeps Pro; --handling classic races Classic for that run only, without a change.
    const std::string race =
        "call ghost off\ncall autoshift on\nwait 0.2\ntap TapToPlay\nwait-for shift 60\nquit\n";
    Result kept = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &race);
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_TRUE(kept.Events("shift").at(0).contains("rpm"));
    EXPECT_TRUE(kept.Events("ghost").empty()) << "ghosts off";
    Result option = RunGame(
        {"--headless", "--data-dir", data.string(), "--handling", "classic", "--script", "-"}, {}, &race);
    ASSERT_EQ(option.code, 0) << option.err;
    EXPECT_TRUE(option.Events("shift").at(0).contains("fraction"));
    EXPECT_TRUE(option.Events("handling").empty());
    Result bad = RunGame({"--headless", "--data-dir", data.string(), "--handling", "arcade"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("classic or pro"), std::string::npos) << bad.err;
    const std::string wrong = "call handling arcade\n";
    Result badCall = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &wrong);
    EXPECT_EQ(badCall.code, 2);
}

// Pro keeps the red zone: first gear held on the limiter for more than 5 s wrecks the car, and
// the engine blows with a sound of its own. The engine is heard from the tap, the cues with their
// sounds, the result pages with their stings; sound off silences every one of them.
TEST(SkillE2E, TheRaceIsHeardAndSoundOffSilencesAllOfIt) {
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "sound off" : "sound on");
        const std::string sound = off ? "store str Sound Off\nstore int OneTimeSoundCheck 1\n" : "";
        const fs::path data = TempDir("sound");
        if (off) {
            Result s = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &sound);
            ASSERT_EQ(s.code, 0) << s.err;
        }
        Result wreck = Race("wreck", 1,
                            "call handling pro\nwait 0.2\ntap TapToPlay\nwait 3\ntap ChangeGearTo1\nwait-for "
                            "wreck 30\nwait 1\nquit\n",
                            data);
        ASSERT_EQ(wreck.code, 0) << wreck.err;
        ASSERT_EQ(wreck.Events("wreck").size(), 1u) << "first gear on the limiter";
        ASSERT_EQ(wreck.Events("overspeed", {{"gear", 1}, {"on", true}}).size(), 1u);
        const double red = TimeOf(wreck.Events("overspeed", {{"gear", 1}, {"on", true}})[0]);
        EXPECT_NEAR(TimeOf(wreck.Events("wreck")[0]) - red, 5, 0.05);
        Result won = Race("won", 1, RecordRun("pro"), data);
        ASSERT_EQ(won.code, 0) << won.err;
        std::vector<std::string> heard;
        for (const Result* r : {&wreck, &won})
            for (const json& e : r->Events("sound")) {
                const std::string name = e["name"];
                if (name == "Engine" || name == "BlowUp" || name.rfind("Cue", 0) == 0 ||
                    name.find("Sting") != std::string::npos) {
                    heard.push_back(name);
                    if (off) {
                        EXPECT_EQ(e["volume"], 0.0) << name;
                    } else {
                        EXPECT_GT(e["volume"].get<double>(), 0) << name;
                    }
                }
            }
        for (const char* name : {"Engine", "BlowUp", "CuePerfect", "WinSting"})
            EXPECT_NE(std::find(heard.begin(), heard.end(), name), heard.end()) << name;
    }
}

}  // namespace
