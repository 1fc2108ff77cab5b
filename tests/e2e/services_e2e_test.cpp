// The engagement services driven by scripts: analytics and messaging, the crash reporter across two
// runs, the game-services sign-in from the consent scene.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

// Each line must be one complete JSON value: json::parse throws on a blank or half-written line,
// which fails the test. A file that can't be opened gives an empty vector, so callers check the
// size before they index.
std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    return out;
}

// The texts come back in trace order, so comparing the whole vector checks wording, order and the
// absence of extra toasts in one go.
std::vector<std::string> Toasts(const Result& r) {
    std::vector<std::string> out;
    for (const json& e : r.Events("toast")) out.push_back(e["msg"]);
    return out;
}

// The coin balances the run stored, in order.
std::vector<int> CoinWrites(const Result& r) {
    // These are the totals written, not the amounts paid: a run that earns 1000 and then 200 gives
    // 1000, 1200. A payout that writes nothing adds no entry.
    std::vector<int> out;
    for (const json& e : r.Events("store", {{"key", "Coins"}})) out.push_back(e["int"]);
    return out;
}

// The script's name, without its extension, also names the data folder, so tests that play
// different scripts ask for different folders. The extra arguments go after the script's path.
Result Play(const std::string& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", TempDir(script).string(), "--script",
                                  ScriptPath(script + ".script").string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
}

// A file that doesn't exist yet reads as an empty string, not an error. The crash test relies on
// this when it polls a trace the game may not have created.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ServicesE2E, ErrorEventsCountOneTwoThreeAndEveryEventLandsInTheProfileFolder) {
    const fs::path data = TempDir("analytics");
    // The clock is fixed so that the date stamped on each stored event can be compared below.
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--clock", "2026-05-04 10:00:00",
                        "--script", ScriptPath("services_analytics.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // For this event the percent field carries a running count, so the three events read 1, 2, 3
    // in trace order.
    auto errors = r.Events("analytics", {{"name", "x"}});
    ASSERT_EQ(errors.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(errors[static_cast<std::size_t>(i)]["percent"], i + 1);
    EXPECT_EQ(r.Events("analytics", {{"name", "progress"}, {"percent", 0.5}}).size(), 1u);
    EXPECT_EQ(r.Events("analytics", {{"name", "daily_reward"}, {"percent", 1}}).size(), 1u);
    EXPECT_EQ(r.Events("log", {{"msg", "Received a new message from: studio"}}).size(), 1u);

    // The event stream's own events (the session's start) are in the file too.
    auto lines = Lines(data / "analytics.jsonl");
    // erase_if returns how many entries it removed and keeps the others in order. The session's
    // start is thus counted once, and the indexes below refer only to the five events that the
    // script caused.
    const auto starts = std::erase_if(lines, [](const json& l) { return l["name"] == "session_start"; });
    EXPECT_EQ(starts, 1u);
    ASSERT_EQ(lines.size(), 5u);
    // Index 2 is the third x event, with count 3, so the error events come ahead of the progress
    // and the daily reward in the file.
    EXPECT_EQ(lines[2]["name"], "x");
    EXPECT_EQ(lines[2]["percent"], 3);
    EXPECT_EQ(lines[0]["at"].get<std::string>().substr(0, 10), "2026-05-04");
}

TEST(ServicesE2E, MissingDependenciesAreLoggedAndTheRunGoesOn) {
    Result r =
        RunGame({"--headless", "--data-dir", TempDir("deps").string(), "--services", "analytics.deps=missing",
                 "--script", ScriptPath("services_analytics.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The same script as in the test above, now with the dependency check failing: the message is
    // expected twice in the one run, while the three x events still reach the trace.
    EXPECT_EQ(
        r.Events("log", {{"msg", "Could not resolve all analytics dependencies: UnavailableMissing"}}).size(),
        2u);
    EXPECT_EQ(r.Events("analytics", {{"name", "x"}}).size(), 3u);
}

// Three launches share one data folder: the first is killed and leaves the report, the second logs
// it and deletes it, the third must find nothing to say.
TEST(ServicesE2E, AFatalSignalLeavesAReportThatTheNextStartLogsOnce) {
    const fs::path data = TempDir("crash");
    // Spawn returns while the game is still running, which the test needs in order to send the
    // signal. Without a script the game has no end of its own here, so the trace file is the only
    // sign of how far it has come.
    const int pid = Spawn({"--headless", "--data-dir", data.string(), "--trace", (data / "trace").string()},
                          data / "out", data / "err");
    // This must stop the test before kill is reached: kill with pid -1 signals every process the
    // user may signal, and with 0 the test's own process group.
    ASSERT_GT(pid, 0);
    // The reporter comes up with the analytics service, a moment after the configuration.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The search is for the exact compact text, so a space after the colon in the trace would make
    // it miss. Reaching the deadline isn't a failure in itself: the loop just ends and the checks
    // on the report decide.
    while (Slurp(data / "trace").find("\"ev\":\"config\"") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The config event comes before the reporter is ready. A signal sent too early would still end
    // the process with SIGABRT, so the status checks would pass and only the report would be
    // missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGABRT);
    int status = 0;
    waitpid(pid, &status, 0);
    // The process must die from the signal itself and not exit with a code after writing its
    // report. WTERMSIG has a meaning only when this holds.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string report = Slurp(data / "crash-report.txt");
    // rfind with position 0 can match only at the start, so this tests a prefix. The stack frames
    // that follow differ between builds and are left unchecked.
    EXPECT_EQ(report.rfind("signal 6 (SIGABRT)\nbacktrace:\n", 0), 0u) << report;

    const std::string script = "wait-for config\nframes 3\n";
    Result next = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &script);
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(next.Events("log", {{"msg", "crash reporter: the last run died on signal 6 (SIGABRT)"}}).size(),
              1u);
    // Removing the file is what keeps the third start silent, since the report is the only record
    // of the crash checked here.
    EXPECT_FALSE(fs::exists(data / "crash-report.txt"));
    Result third = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &script);
    EXPECT_TRUE(
        third.Events("log", {{"msg", "crash reporter: the last run died on signal 6 (SIGABRT)"}}).empty());
}

TEST(ServicesE2E, SigningInOnTheConsentScenePaysOnceAndGoesOnToTheGame) {
    const std::string script =
        "wait-for scene name=SignInPage 30\nframes 2\ntap onSigIn\nwait-for scene name=InGames 30\nframes "
        "2\n";
    struct Case {
        const char* services;
        bool ok;
    };
    for (Case c : {Case{"", true}, Case{"signin=fail", false}}) {
        // The services string is part of the folder's name, so the failing case doesn't start from
        // the coins and sign-in that the successful case stored.
        const fs::path data = TempDir(std::string("signin") + c.services);
        Result r = RunGame({"--headless", "--scene", "Splash", "--data-dir", data.string(), "--services",
                            c.services, "--script", "-", "--dump-store"},
                           {}, &script);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.Events("gameservices", {{"op", "authenticate"}, {"value", c.ok}}).size(), 1u)
            << c.services;
        EXPECT_EQ(r.Events("toast", {{"msg", "Successfully Get 250 Coins for Sign In"}}).size(),
                  c.ok ? 1u : 0u);
        EXPECT_EQ(r.Events("analytics", {{"name", "login"}}).size(), c.ok ? 1u : 0u);
        EXPECT_EQ(r.Events("log", {{"msg", "Failed to authenticate"}}).size(), c.ok ? 0u : 1u);
        // The dumped store is taken from the first brace of the output to its end, so text before
        // it is skipped but text after the object makes the parse throw. With no brace at all,
        // substr throws.
        const json store = json::parse(r.out.substr(r.out.find('{')));
        // A store without the Coins key counts as 0, so the failed sign-in passes whether the
        // balance was never written or was written as zero.
        EXPECT_EQ(store.value("Coins", 0), c.ok ? 250 : 0) << c.services;
    }
}

// A player who signed in once is signed in again at the next launches without a tap: the scores
// reach the leaderboard and the race earns its achievements, which the garage's ACHIEVEMENTS lists
// (a win, level 5, a full boost meter, and a win out of the red unless the needle was in it).
TEST(ServicesE2E, AReturningPlayerIsSignedInAgainAndEarnsTheRaceAchievements) {
    struct Case {
        const char* shiftAt;  // the autoshift's fraction of the top speed: 1 touches the red
        bool clean;
    };
    for (Case c : {Case{"0.95", true}, Case{"1.0", false}}) {
        SCOPED_TRACE(c.shiftAt);
        const fs::path data = TempDir(std::string("returning") + c.shiftAt);
        // The first launch signs in by a tap and leaves Level at 4, so that the win in the second
        // launch brings the player to level 5 and unlocks that achievement too.
        const std::string consent =
            "wait-for scene name=SignInPage 30\nframes 2\ntap onSigIn\nwait-for scene name=InGames 30\n"
            "store int Level 4\nframes 2\n";
        Result first = RunGame(
            {"--headless", "--scene", "Splash", "--data-dir", data.string(), "--script", "-"}, {}, &consent);
        ASSERT_EQ(first.code, 0) << first.err;

        // The shift point is set ahead of the shared script, so both cases drive the same race
        // with the same seed and differ only in when the gears change.
        const std::string script = std::string("call autoshift at ") + c.shiftAt + "\n" +
                                   Slurp(ScriptPath("services_signed_in_player.script"));
        Result r =
            RunGame({"--headless", "--data-dir", data.string(), "--seed", "7", "--script", "-"}, {}, &script);
        ASSERT_EQ(r.code, 0) << r.err;
        // The id tells this sign-in, made without a tap, from one the player asked for.
        EXPECT_EQ(
            r.Events("gameservices", {{"op", "authenticate"}, {"id", "silent"}, {"value", true}}).size(), 1u);
        EXPECT_TRUE(Toasts(r).empty()) << "the sign-in reward was paid once, on the first launch";
        EXPECT_EQ(r.Events("overspeed", {{"on", true}}).empty(), c.clean);

        std::vector<std::string> unlocked;
        // Only progress of 100 counts as unlocked; partial steps are left out.
        for (const json& e : r.Events("gameservices", {{"op", "progress"}, {"value", 100.0}}))
            unlocked.push_back(e["id"]);
        // The order is checked as well as the set: with a shift at 0.95 the clean-race entry falls
        // between the win and the level, and at 1.0 it is absent and the other three keep their
        // order.
        std::vector<std::string> expected{"ACredline000000004", "ACredline000000001"};  // the boost, the win
        if (c.clean) expected.push_back("ACredline000000005");
        expected.push_back("ACredline000000002");  // the next level is 5
        EXPECT_EQ(unlocked, expected);

        auto paid = r.Events("score");
        ASSERT_EQ(paid.size(), 1u);
        auto reported = r.Events("gameservices", {{"op", "score"}});
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0]["value"], paid[0]["reward"]) << "the score reached the leaderboard";

        EXPECT_EQ(r.Events("gameservices", {{"op", "show"}, {"value", true}}).size(), 2u);
        std::vector<std::string> rows;
        // Both lists write to objects whose names start with servicesRow, so the rows run on:
        // indexes 0 to 4 are the achievements and 5 is the leaderboard's single line, which shows
        // the race's reward as the score.
        for (const json& e : r.Events("text"))
            if (e["obj"].get<std::string>().rfind("servicesRow", 0) == 0) rows.push_back(e["text"]);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "First win: win a race   unlocked");
        EXPECT_EQ(rows[2], "First car: buy a car   locked");
        EXPECT_EQ(rows[4],
                  std::string("Clean race: win out of the red   ") + (c.clean ? "unlocked" : "locked"));
        EXPECT_EQ(rows[5], "1.  You   " + std::to_string(paid[0]["reward"].get<int>()));
    }
}

TEST(ServicesE2E, AGroupSharePaysOnceAndThenOnlySaysSo) {
    Result r = Play("services_group_share");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              (std::vector<std::string>{"Successfully Rewarded 1000 Coins", "Already Rewarded for sharing"}));
    EXPECT_EQ(CoinWrites(r), std::vector<int>{1000});
    ASSERT_EQ(r.Events("share").size(), 1u) << "the second press opens nothing";
    auto flag = r.Events("store", {{"key", "IsWhatsAppGroupCreditGet"}, {"str", "true"}});
    // The count is asserted first because flag[0] on an empty vector is undefined. The Coins
    // lookup below uses at(0), which throws instead.
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0]["f"], r.Events("store", {{"key", "Coins"}}).at(0)["f"])
        << "the flag and its coins in one frame";
}

// Nothing leaves the game on a desktop: the share sheet and the video site's card stand in over
// it, the game is away while one shows (its clock holds), and its close is the return, judged by
// the rules (a contact share back within 3 s of the last timed reward asks once more), paying in
// the close's frame. The video's page was hidden while the card showed: its return still pays.
TEST(ServicesE2E, FreeCoinsPayWhenTheShareSheetOrTheVideoCardCloses) {
    Result r = Play("services_free_coins");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              (std::vector<std::string>{"Successfully Rewarded 1000 Coins",
                                        "Must Share With Group, Try Again", "Successfully Rewarded 200 Coins",
                                        "You just rewarded 1,000 coins for subscribing our channel",
                                        "You just rewarded 50 coins for subscribing our channel"}));
    // Five toasts but four writes, because the refused share stores nothing: 1000, then +200 =
    // 1200, +1000 = 2200, +50 = 2250.
    EXPECT_EQ(CoinWrites(r), (std::vector<int>{1000, 1200, 2200, 2250}));
    std::vector<int> closes;
    for (const json& e : r.Events("tap"))
        if (e["obj"] == "CloseShareSheet" || e["obj"] == "CloseVideoSite") closes.push_back(e["f"]);
    std::vector<int> toasts;
    for (const json& e : r.Events("toast")) toasts.push_back(e["f"]);
    // Comparing whole vectors also proves that there are as many toasts as closes, so no return
    // goes unanswered and no toast comes at another moment.
    EXPECT_EQ(toasts, closes) << "each return is judged in its close's frame";
    auto focus = r.Events("focus");
    ASSERT_EQ(focus.size(), 10u);
    // Focus goes off at even indexes and comes back at odd ones. Ten events are five trips away,
    // which match the three shares and two links counted below.
    for (std::size_t i = 0; i < focus.size(); ++i) EXPECT_EQ(focus[i]["on"], i % 2 == 1) << i;
    EXPECT_EQ(r.Events("share").size(), 3u);
    EXPECT_EQ(r.Events("url").size(), 2u) << "the channel and the video";
    EXPECT_EQ(r.Events("log", {{"msg", "share: the text is on the clipboard"}}).size(), 1u)
        << "COPY TEXT, headless";
    EXPECT_EQ(r.Events("clipboard").size(), 1u);
    EXPECT_EQ(r.Events("promo", {{"page", "freeCreditPage"}, {"on", false}}).size(), 1u);
}

// A second press of the free-credit page's sign-in says why it asks nothing (signed in already);
// after a failure it asks again.
TEST(ServicesE2E, ARepeatedSignInSaysWhy) {
    struct Case {
        const char* services;
        const char* between;  // what runs between the two presses
        std::vector<std::string> toasts;
        std::size_t requests;
    };
    // On success the second press is answered without a request, so one request gives two toasts.
    // On failure nothing is remembered, and both presses ask and fail alike.
    for (const Case& c :
         {Case{"", "frames 3\n", {"Successfully Get 250 Coins for Sign In", "Already signed in"}, 1},
          Case{"signin=fail", "frames 3\n", {"Sign-in failed, try again", "Sign-in failed, try again"}, 2}}) {
        SCOPED_TRACE(std::string(c.services) + " " + c.between);
        const std::string script =
            std::string("wait-for config\ncall facade ShowFreeCredit\nframes 2\ntap signInG\n") + c.between +
            "tap signInG\nframes 3\n";
        Result r = RunGame({"--headless", "--data-dir", TempDir("signin-twice").string(), "--services",
                            c.services, "--script", "-"},
                           {}, &script);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Toasts(r), c.toasts);
        EXPECT_EQ(r.Events("gameservices", {{"op", "authenticate"}}).size(), c.requests);
    }
}

TEST(ServicesE2E, ATimedChannelReturnPays1000OnceAndSwitchesTheSubscribeButtonsOff) {
    Result r = Play("services_channel_timed");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              std::vector<std::string>{"You just rewarded 1,000 coins for subscribing our channel"});
    EXPECT_EQ(CoinWrites(r), std::vector<int>{1000});
    EXPECT_EQ(r.Events("interactable", {{"obj", "SubscribeNow"}, {"on", false}}).size(), 1u);
    EXPECT_EQ(r.Events("interactable", {{"obj", "subscribeYT"}, {"on", false}}).size(), 1u);
    // The subscribe handler runs twice while the coins are written once, so the second call is the
    // one that must not pay.
    EXPECT_EQ(r.Events("facade", {{"call", "OnYoutubeSubscribeClick"}}).size(), 2u);

    // The same from the settings page in a session that never opened the free-credit page.
    Result settings = Play("services_channel_settings");
    ASSERT_EQ(settings.code, 0) << settings.err;
    EXPECT_EQ(CoinWrites(settings), std::vector<int>{1000});
    EXPECT_EQ(settings.Events("interactable", {{"obj", "SubscribeNow"}, {"on", false}}).size(), 1u);
}

TEST(ServicesE2E, AVideoPaysFiftyOnlyAfterTwentySecondsAway) {
    Result r = Play("services_video");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              (std::vector<std::string>{"Must watch a video, Try again",
                                        "You just rewarded 50 coins for subscribing our channel",
                                        "You just rewarded 50 coins for subscribing our channel"}));
    // The first return comes too early and writes nothing, so three toasts go with two balances:
    // 50, then 100.
    EXPECT_EQ(CoinWrites(r), (std::vector<int>{50, 100}));
    EXPECT_EQ(r.Events("url").size(), 3u) << "every press opens a video";
}

TEST(ServicesE2E, AFailedReviewAfterTheRatePromptShowsTheStarDialogAndAfterOnRateTheStorePage) {
    Result r = Play("services_rate_prompt", {"--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Both requests fail in the same way and are told apart by order: the first comes from the
    // rate prompt, the second from OnRate. The frames compared below depend on that order.
    auto requests = r.Events("review", {{"op", "request"}, {"ok", false}, {"error", "ErrorRequestingFlow"}});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(r.Events("log", {{"msg", "Error For App Review is ErrorRequestingFlow"}}).size(), 2u);
    // The prompt's failure: the game's own dialog, offered once; the store page only after OnRate.
    auto dialog = r.Events("active", {{"obj", "ratepopup"}, {"on", true}});
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_EQ(dialog[0]["f"], requests[0]["f"]);
    EXPECT_EQ(r.Events("store", {{"key", "IsNeverRate"}, {"str", "true"}}).size(), 1u);
    auto links = r.Events("url");
    ASSERT_EQ(links.size(), 1u);
    // The only link opens in the second request's frame, which shows that the first failure led to
    // the dialog and not to the store page.
    EXPECT_EQ(links[0]["f"], requests[1]["f"]);
    EXPECT_EQ(links[0]["url"].get<std::string>().rfind("market://details?id=", 0), 0u);
    EXPECT_TRUE(r.Events("store", {{"key", "RatePopUpCount"}}).empty());
}

TEST(ServicesE2E, HeadlessLocalTimeWithoutAClockRunsWithTheFrames) {
    Result r = Play("services_reminder_by_frames");
    ASSERT_EQ(r.code, 0) << r.err;
    auto scheduled = r.Events("schedule", {{"title", "Gear ON!"}});
    ASSERT_EQ(scheduled.size(), 1u);
    auto delivered = r.Events("notify");
    ASSERT_EQ(delivered.size(), 1u) << "the reminder due an hour after the claim, and only that";
    EXPECT_EQ(delivered[0]["title"], "Gear ON!");
    // An hour of frames after the claim: not before it, and not long after.
    const double hour = delivered[0]["t"].get<double>() - scheduled[0]["t"].get<double>();
    // The times are in seconds. The small allowance below 3600 absorbs rounding in the sum of
    // frame times, and the upper bound lets the delivery come less than one second late.
    EXPECT_GE(hour, 3600 - 1e-6);
    EXPECT_LT(hour, 3601);
}

TEST(ServicesE2E, ADailyClaimAtTenSchedulesTheRewardAndThreeReminders) {
    const fs::path data = TempDir("daily");
    // The run starts two seconds before ten, so the claim falls at about 10:00 and the due times
    // count from there.
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--clock", "2026-05-04 09:59:58",
                        "--script", ScriptPath("services_daily_claim.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The claim button schedules the day's reward and the three reminders (their times and channels
    // are the notifications' table in the unit tests).
    EXPECT_EQ(r.Events("schedule").size(), 4u);
    EXPECT_EQ(r.Events("schedule", {{"title", "Today Reward!"}, {"channel", "game_reward"}}).size(), 1u);
    EXPECT_EQ(r.Events("analytics", {{"name", "daily_reward"}, {"percent", 1}}).size(), 1u);
    EXPECT_EQ(r.Events("store", {{"key", "IsNotificationSet"}, {"int", 1}}).size(), 1u);
    // Of the four scheduled, only the first reminder falls due within this run. The other three
    // stay pending in the data folder for the next start.
    EXPECT_EQ(r.Events("notify").size(), 1u);
    EXPECT_EQ(r.Events("notify", {{"title", "Gear ON!"}, {"channel", "game_engagement"}}).size(), 1u);

    // The next start a day and a half later: what fell due in between is delivered then, once.
    const std::string script = "frames 2\n";
    Result next = RunGame(
        {"--headless", "--data-dir", data.string(), "--clock", "2026-05-05 22:00:00", "--script", "-"}, {},
        &script);
    ASSERT_EQ(next.code, 0) << next.err;
    std::vector<std::string> delivered;
    for (const json& e : next.Events("notify")) delivered.push_back(e["title"]);
    // Gear ON! is missing because the first run already delivered it. The other three arrive in
    // this order, each once, although the game was closed when they fell due.
    EXPECT_EQ(delivered, (std::vector<std::string>{"Engine On Fire!", "Hi Again!", "Today Reward!"}));
}
