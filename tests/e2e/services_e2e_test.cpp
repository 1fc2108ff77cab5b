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
