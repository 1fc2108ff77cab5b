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

std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    return out;
}

std::vector<std::string> Toasts(const Result& r) {
    std::vector<std::string> out;
    for (const json& e : r.Events("toast")) out.push_back(e["msg"]);
    return out;
}

// The coin balances the run stored, in order.
std::vector<int> CoinWrites(const Result& r) {
    std::vector<int> out;
    for (const json& e : r.Events("store", {{"key", "Coins"}})) out.push_back(e["int"]);
    return out;
}

Result Play(const std::string& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", TempDir(script).string(), "--script",
                                  ScriptPath(script + ".script").string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ServicesE2E, ErrorEventsCountOneTwoThreeAndEveryEventLandsInTheProfileFolder) {
    const fs::path data = TempDir("analytics");
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--clock", "2026-05-04 10:00:00",
                        "--script", ScriptPath("services_analytics.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto errors = r.Events("analytics", {{"name", "x"}});
    ASSERT_EQ(errors.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(errors[static_cast<std::size_t>(i)]["percent"], i + 1);
    EXPECT_EQ(r.Events("analytics", {{"name", "progress"}, {"percent", 0.5}}).size(), 1u);
    EXPECT_EQ(r.Events("analytics", {{"name", "daily_reward"}, {"percent", 1}}).size(), 1u);
    EXPECT_EQ(r.Events("log", {{"msg", "Received a new message from: studio"}}).size(), 1u);

    auto lines = Lines(data / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2]["name"], "x");
    EXPECT_EQ(lines[2]["percent"], 3);
    EXPECT_EQ(lines[0]["at"].get<std::string>().substr(0, 10), "2026-05-04");
}

TEST(ServicesE2E, MissingDependenciesAreLoggedAndTheRunGoesOn) {
    Result r =
        RunGame({"--headless", "--data-dir", TempDir("deps").string(), "--services", "analytics.deps=missing",
                 "--script", ScriptPath("services_analytics.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(
        r.Events("log", {{"msg", "Could not resolve all analytics dependencies: UnavailableMissing"}}).size(),
        2u);
    EXPECT_EQ(r.Events("analytics", {{"name", "x"}}).size(), 3u);
}

TEST(ServicesE2E, AFatalSignalLeavesAReportThatTheNextStartLogsOnce) {
    const fs::path data = TempDir("crash");
    const int pid = Spawn({"--headless", "--data-dir", data.string(), "--trace", (data / "trace").string()},
                          data / "out", data / "err");
    ASSERT_GT(pid, 0);
    // The reporter comes up with the analytics service, a moment after the configuration.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Slurp(data / "trace").find("\"ev\":\"config\"") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGABRT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string report = Slurp(data / "crash-report.txt");
    EXPECT_EQ(report.rfind("signal 6 (SIGABRT)\nbacktrace:\n", 0), 0u) << report;

    const std::string script = "wait-for config\nframes 3\n";
    Result next = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &script);
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(next.Events("log", {{"msg", "crash reporter: the last run died on signal 6 (SIGABRT)"}}).size(),
              1u);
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
        const json store = json::parse(r.out.substr(r.out.find('{')));
        EXPECT_EQ(store.value("Coins", 0), c.ok ? 250 : 0) << c.services;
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
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0]["f"], r.Events("store", {{"key", "Coins"}}).at(0)["f"])
        << "the flag and its coins in one frame";
}

TEST(ServicesE2E, ATimedChannelReturnPays1000OnceAndSwitchesTheSubscribeButtonsOff) {
    Result r = Play("services_channel_timed");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              std::vector<std::string>{"You just rewarded 1,000 coins for subscribing our channel"});
    EXPECT_EQ(CoinWrites(r), std::vector<int>{1000});
    EXPECT_EQ(r.Events("interactable", {{"obj", "SubscribeNow"}, {"on", false}}).size(), 1u);
    EXPECT_EQ(r.Events("interactable", {{"obj", "subscribeYT"}, {"on", false}}).size(), 1u);
    EXPECT_EQ(r.Events("facade", {{"call", "OnYoutubeSubscribeClick"}}).size(), 2u);
}

TEST(ServicesE2E, AVideoPaysFiftyOnlyAfterTwentySecondsAway) {
    Result r = Play("services_video");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Toasts(r),
              (std::vector<std::string>{"Must watch a video, Try again",
                                        "You just rewarded 50 coins for subscribing our channel",
                                        "You just rewarded 50 coins for subscribing our channel"}));
    EXPECT_EQ(CoinWrites(r), (std::vector<int>{50, 100}));
    EXPECT_EQ(r.Events("url").size(), 3u) << "every press opens a video";
}

TEST(ServicesE2E, AFailedReviewAfterTheRatePromptShowsTheStarDialogAndAfterOnRateTheStorePage) {
    Result r = Play("services_rate_prompt", {"--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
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
    EXPECT_EQ(links[0]["f"], requests[1]["f"]);
    EXPECT_EQ(links[0]["url"].get<std::string>().rfind("market://details?id=", 0), 0u);
    EXPECT_TRUE(r.Events("store", {{"key", "RatePopUpCount"}}).empty());
}

TEST(ServicesE2E, ADailyClaimAtTenSchedulesTheRewardAndThreeReminders) {
    const fs::path data = TempDir("daily");
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--clock", "2026-05-04 09:59:58",
                        "--script", ScriptPath("services_daily_claim.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The claim button schedules the day's reward and the three reminders (their times and channels
    // are the notifications' table in the unit tests).
    EXPECT_EQ(r.Events("schedule").size(), 4u);
    EXPECT_EQ(r.Events("schedule", {{"title", "Today Reward!"}, {"channel", "game_reward"}}).size(), 1u);
    EXPECT_EQ(r.Events("analytics", {{"name", "daily_reward"}, {"percent", 1}}).size(), 1u);
    EXPECT_EQ(r.Events("store", {{"key", "IsNotificationSet"}, {"int", 1}}).size(), 1u);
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
    EXPECT_EQ(delivered, (std::vector<std::string>{"Engine On Fire!", "Hi Again!", "Today Reward!"}));
}
