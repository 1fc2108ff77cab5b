// The ad framework end to end: redline --headless against redline-devserver on 127.0.0.1, read
// through its trace.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

using testsupport::ClosedPort;

// One redline-devserver serving `config` from a folder of its own, ended with the object.
class DevServer {
public:
    explicit DevServer(const std::string& config, std::vector<std::string> faults = {}) {
        root_ = TempDir("devserver");
        fs::create_directories(root_ / "images");
        std::ofstream(root_ / "config.txt", std::ios::binary) << config;
        server_.Start(root_, std::move(faults));
    }
    ~DevServer() { fs::remove_all(root_); }
    int port() const { return server_.port(); }
    std::string Url() const { return server_.Url("/config"); }

private:
    fs::path root_;
    testsupport::DevServer server_;  // ended before its folder goes
};

// A configuration text: the page list, the intervals and the chain keys as given, the rest neutral.
std::string Config(const std::string& pages, const std::string& priority) {
    const std::string game = "com:t.|app:g|url:store:g|img:1|show:No";
    return "sno:7#comid:t.#appid:redline#url:store:redline#pages:" + pages +
           "#timing:int:120|vid:30#exit:" + game + "#feature:" + game + "#bigad:" + game + "#more:" + game +
           "#rate:Yes#banner:Yes#cbanner:No#rewarded:Yes#notification:No#share:No#visitor:#extra:#disable:"
           "#priority:" +
           priority;
}

const std::vector<std::string> kLoopback{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};

Result Play(const std::string& script, std::vector<std::string> more) {
    // The framework alone: no game scene asks for ads of its own.
    std::vector<std::string> args{"--headless", "--data-dir", TempDir("ads").string(), "--scene", "Empty",
                                  "--script",   "-"};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args, kLoopback, &script);
}

const char* kConsent =
    "store int IsAccepted 1\n"
    "call InitializeAdsAfterAgeSelection\n";

TEST(AdsE2E, TheServersTextDecidesAndIntervalsAndChainsHold) {
    DevServer server(
        Config("menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:off|modeSel:0|levelCom:ui|"
               "levelFail:0|gameWin:0|paused:0|other:0",
               "Unity;Unity;Unity"));
    ASSERT_GT(server.port(), 0);
    const std::string script = std::string("wait-for config source=server 20\n") + kConsent +
                               "wait 121\n"
                               "call ShowAd levelCom\n"  // chain key Unity, Unity absent: Google is not tried
                               "call ShowAd menu\n"      // the interval has passed: Google shows
                               "wait 5\n"
                               "wait 60\n"
                               "call ShowAd menu\n";  // 64 s of game time after the shown ad: held back
    Result r = Play(script, {"--set-deploy", "xmlUrlAndroid=" + server.Url(), "--ads-sandbox",
                             "unity.absent,duration=1"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("http", {{"method", "POST"}, {"url", server.Url()}, {"status", 200}}).size(), 1u);
    ASSERT_EQ(r.Events("config").size(), 1u);
    auto pages = r.Events("page");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]["code"], "ui");
    EXPECT_EQ(pages[0]["acted"], true);
    EXPECT_EQ(pages[1]["code"], "ad");
    EXPECT_EQ(pages[1]["acted"], true);
    EXPECT_EQ(pages[2]["acted"], false);
    auto chains = r.Events("chain");
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0], (json{{"f", chains[0]["f"]},
                               {"t", chains[0]["t"]},
                               {"ev", "chain"},
                               {"kind", "interstitial"},
                               {"key", "Unity"},
                               {"shown", nullptr}}));
    EXPECT_EQ(chains[1]["shown"], "Google");
    EXPECT_TRUE(r.Events("ad", {{"network", "Unity"}}).empty()) << "an absent network is never asked";
}

// Every way the configuration server can fail ends in the shipped text, while the frames go on.
TEST(AdsE2E, AFailingServerEndsInTheFallbackWithFramesRunning) {
    struct Case {
        const char* name;
        std::vector<std::string> faults;  // empty: no server at all
        bool slow;                        // the request ends only at a time limit
    };
    const std::vector<Case> cases = {
        {"server down", {}, false},
        {"status 500", {"--status", "500"}, false},
        {"garbage", {"--garbage", "64"}, false},
        {"connection dropped", {"--drop"}, false},
        {"40 s before the reply", {"--delay", "40"}, true},
        {"a body that never ends", {"--endless"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DevServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config";
        if (!c.faults.empty()) {
            server.emplace("sno:1#unused", c.faults);
            ASSERT_GT(server->port(), 0);
            url = server->Url();
        }
        const auto start = std::chrono::steady_clock::now();
        Result r = Play("wait-for config 20\ncall ShowAd menu\n",
                        {"--realtime", "--http-timeouts", "1,2,1", "--set-deploy", "xmlUrlAndroid=" + url});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(r.code, 0) << r.err;
        auto http = r.Events("http", {{"url", url}});
        ASSERT_EQ(http.size(), 1u);
        EXPECT_TRUE(http[0].contains("error") || http[0]["status"] == 500) << http[0];
        auto config = r.Events("config");
        ASSERT_EQ(config.size(), 1u);
        EXPECT_EQ(config[0]["source"], "fallback");
        // The shipped text's menu code, held back by its interval.
        EXPECT_EQ(r.Events("page", {{"at", "menu"}, {"code", "ad"}, {"acted", false}}).size(), 1u);
        if (c.slow) {
            const double t = config[0]["t"];
            EXPECT_GT(t, 0.9) << "the game clock ran on while the request waited";
            EXPECT_LT(t, 3.5);
            EXPECT_GT(t, 0.5 * wall - 1) << "frames kept their pace";
        }
    }
}

TEST(AdsE2E, AnAndroidFiveDeviceGetsNoNetworkAdInTheWholeRun) {
    const std::string script =
        std::string("wait-for config 10\n") + kConsent +
        "wait 2\n"
        "call ShowDirectAds\ncall ShowLoadingAds\ncall ShowRewardedVideo\ncall ShowBanner\n"
        "call ShowAd Null\ncall ShowAd levelCom\nwait 125\ncall ShowAd menu\nwait 5\n";
    for (auto [os, ads] : {std::pair{"Android OS 5.0.2 / API-21 (LRX22G)", false},
                           {"Android OS 5.1.1 / API-22 (LMY47V)", true}}) {
        SCOPED_TRACE(os);
        Result r = Play(script, {"--os", os});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.Events("ad").empty(), !ads);
        EXPECT_EQ(r.Events("active", {{"obj", "adsParent"}, {"on", true}}).empty(), !ads);
        EXPECT_EQ(r.Events("chain", {{"shown", nullptr}}).size() == r.Events("chain").size(), !ads);
        EXPECT_FALSE(r.Events("page").empty()) << "page requests still run";
    }
}

TEST(AdsE2E, ARewardedVideoTakesTheScreenAndItsRewardReachesTheGame) {
    const std::string script = std::string("wait-for config 10\n") + kConsent +
                               "wait 2\n"
                               "call video earn\n"  // none on screen: the reward is handed over at once
                               "call ShowRewardedVideo\n"
                               "wait-for focus on=false 5\n"
                               "wait 3\n"
                               "call video earn\n"
                               "wait-for focus on=true 5\n"
                               "wait 4\n"
                               "call ShowRewardedVideo\n"
                               "wait 1\n"
                               "call video skip\n"
                               "wait 1\n";
    Result r = Play(script, {"--ads-sandbox", "duration=30"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("facade", {{"call", "CallBackVideo"}}).size(), 2u);
    EXPECT_EQ(r.Events("stub", {{"call", "GameManager.VideoCallBack"}}).size(), 2u);
    auto closed = r.Events("ad", {{"kind", "rewarded"}, {"op", "closed"}});
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0]["ok"], true);
    EXPECT_EQ(closed[1]["ok"], false) << "a skipped video gives nothing";
    auto focus = r.Events("focus");
    ASSERT_EQ(focus.size(), 4u);
    const int frames = focus[1]["f"].get<int>() - focus[0]["f"].get<int>();
    const double gameTime = focus[1]["t"].get<double>() - focus[0]["t"].get<double>();
    EXPECT_GE(frames, 180) << "3 s of frames while the video was on screen";
    EXPECT_LT(gameTime, 0.05) << "and the game clock stood still";
}

TEST(AdsE2E, BadAdOptionsStopTheRun) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--set-deploy", "nosuch=1"},
                                          {"--set-deploy", "lowestAndroidVersion=five"},
                                          {"--ads-sandbox", "google.fill=3"},
                                          {"--http-timeouts", "1,2"}}) {
        Result r = Play("", args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
    }
}

}  // namespace
