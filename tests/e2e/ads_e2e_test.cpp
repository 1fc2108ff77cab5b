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

std::vector<std::string> LogLines(const Result& r) {
    std::vector<std::string> lines;
    for (const auto& e : r.Events("log")) lines.push_back(e["msg"]);
    return lines;
}

// Every way the configuration server can fail ends in the shipped text, while the frames go on. The
// failure is logged with the address asked, and the use of the shipped text once.
TEST(AdsE2E, AFailingServerEndsInTheFallbackWithFramesRunning) {
    const std::string html = "<html><body>Sign in to the hotspot</body></html>";
    struct Case {
        const char* name;
        bool server;
        std::string body;                 // the server's configuration file
        std::vector<std::string> faults;  // the server's fault options
        bool slow;                        // the request ends only at a time limit
        std::string log;                  // the failure's log line, up to the address
    };
    const std::vector<Case> cases = {
        {"server down", false, "", {}, false, ""},
        {"status 500", true, "sno:1#unused", {"--status", "500"}, false, "HTTP error 500: "},
        {"garbage", true, "sno:1#unused", {"--garbage", "64"}, false, ""},
        {"connection dropped", true, "sno:1#unused", {"--drop"}, false, ""},
        {"40 s before the reply", true, "sno:1#unused", {"--delay", "40"}, true, ""},
        {"a body that never ends", true, "sno:1#unused", {"--endless"}, true, ""},
        // Replies that the transport calls a success but that are no configuration.
        {"a captive portal's page", true, html, {}, false, "not a configuration: "},
        {"an empty 204", true, "", {"--status", "204"}, false, "not a configuration: "},
        {"19 sections", true, std::string(18, '#'), {}, false, "not a configuration: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DevServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config";
        if (c.server) {
            server.emplace(c.body, c.faults);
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
        auto config = r.Events("config");
        ASSERT_EQ(config.size(), 1u);
        EXPECT_EQ(config[0]["source"], "fallback");
        // The shipped text's menu code, held back by its interval.
        EXPECT_EQ(r.Events("page", {{"at", "menu"}, {"code", "ad"}, {"acted", false}}).size(), 1u);

        const auto lines = LogLines(r);
        std::vector<std::string> failures, fallbacks;
        for (const auto& line : lines) {
            if (line.find(url) != std::string::npos) failures.push_back(line);
            if (line == "using the shipped configuration") fallbacks.push_back(line);
        }
        EXPECT_EQ(fallbacks.size(), 1u);
        EXPECT_EQ(failures.size(), 1u) << "the failure names the address";
        const std::string failure = failures.empty() ? "" : failures[0];
        if (!c.log.empty()) {
            EXPECT_EQ(failure.substr(0, c.log.size()), c.log) << failure;
        }
        if (c.log == "not a configuration: ") {
            const std::size_t bytes = http[0].value("status", 0) == 204 ? 0 : c.body.size();
            EXPECT_EQ(failure, c.log + url + ", " + std::to_string(bytes) + " bytes");
        } else {
            EXPECT_TRUE(http[0].contains("error") || http[0]["status"] == 500) << http[0];
        }
        if (c.slow) {
            const double t = config[0]["t"];
            EXPECT_GT(t, 0.9) << "the game clock ran on while the request waited";
            EXPECT_LT(t, 3.5);
            EXPECT_GT(t, 0.5 * wall - 1) << "frames kept their pace";
        }
    }
}

// The smallest text of the configuration's shape is the server's, however little it says.
TEST(AdsE2E, TwentySectionsAreTheServersConfiguration) {
    DevServer server(std::string(19, '#'));
    ASSERT_GT(server.port(), 0);
    Result r =
        Play("wait-for config 20\ncall ShowAd menu\n", {"--set-deploy", "xmlUrlAndroid=" + server.Url()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("config", {{"source", "server"}}).size(), 1u);
    EXPECT_EQ(r.Events("page", {{"at", "menu"}, {"code", ""}, {"acted", false}}).size(), 1u);
    for (const auto& line : LogLines(r)) EXPECT_EQ(line.find("configuration"), std::string::npos) << line;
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

// Pages with no ads of their own, for tests that ask the controller directly.
const char* kQuietPages =
    "menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:off|modeSel:0|levelCom:0|levelFail:0|"
    "gameWin:0|paused:0|other:0";

std::vector<json> ChainsShown(const Result& r) {
    std::vector<json> shown;
    for (const auto& c : r.Events("chain")) shown.push_back(c["shown"]);
    return shown;
}

// The SDK loads the default placement ("video") and the rewarded one separately: right after a
// rewarded video the next one is still loading while the default one is ready.
TEST(AdsE2E, UnityShowsARewardedVideoOnlyWhenThatPlacementIsReady) {
    DevServer server(Config(kQuietPages, "Google;Google;Unity"));
    ASSERT_GT(server.port(), 0);
    const std::string script = std::string("wait-for config source=server 20\n") + kConsent +
                               "wait 6\n"
                               "call ShowRewardedVideo\n"
                               "wait-for ad network=Unity kind=rewarded op=closed 10\n"
                               "call ShowRewardedVideo\n"  // Unity's is loading: Google's plays
                               "wait 3\n";
    Result r = Play(script, {"--set-deploy", "xmlUrlAndroid=" + server.Url(), "--ads-sandbox",
                             "unity.latency=5,google.latency=0,duration=1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ChainsShown(r), (std::vector<json>{"Unity", "Google"}));
    EXPECT_TRUE(r.Events("ad", {{"op", "show"}, {"ok", false}}).empty()) << "no show was refused";
    EXPECT_EQ(r.Events("ad", {{"network", "Google"}, {"kind", "rewarded"}, {"op", "closed"}}).size(), 1u);
    EXPECT_EQ(r.Events("facade", {{"call", "CallBackVideo"}}).size(), 2u);
}

// While one network's ad has the screen the SDKs refuse to show another: every network of the chain
// is asked and none reports an ad it did not show; the refused ads stay for the next request.
TEST(AdsE2E, AShowRefusedByTheSdkIsNoShownAd) {
    DevServer server(Config(kQuietPages, "Google;Google;Unity"));
    ASSERT_GT(server.port(), 0);
    const std::string script = std::string("wait-for config source=server 20\n") + kConsent +
                               "wait 2\n"
                               "call ShowRewardedVideo\n"  // Unity's video takes the screen
                               "call ShowDirectAds\n"      // Google's interstitial is refused
                               "wait-for ad network=Unity kind=rewarded op=closed 10\n"
                               "call ShowDirectAds\n"  // Google's interstitial takes the screen
                               "wait 0.5\n"            // Unity's next video has loaded
                               "call ShowRewardedVideo\n"
                               "wait 3\n";
    Result r = Play(script, {"--set-deploy", "xmlUrlAndroid=" + server.Url(), "--ads-sandbox",
                             "google.latency=0,unity.latency=0,facebook.latency=0,duration=1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ChainsShown(r), (std::vector<json>{"Unity", nullptr, "Google", nullptr}));
    // Each refused chain asked all three networks.
    EXPECT_EQ(r.Events("ad", {{"op", "show"}, {"ok", false}}).size(), 6u);
    EXPECT_EQ(r.Events("facade", {{"call", "CallBackVideo"}}).size(), 1u);
}

// Nothing of any network is made, loaded or shown until the player has consented and the networks
// are initialised; a banner asked for meanwhile comes up then.
TEST(AdsE2E, NoNetworkIsTouchedBeforeConsent) {
    const std::string script =
        "wait-for config 10\n"
        "call ShowDirectAds\ncall ShowRewardedVideo\ncall ShowBanner\ncall ShowAd Null\n"
        "wait 121\n"
        "call ShowAd menu\ncall ShowDirectAds\ncall ShowRewardedVideo\n"
        "wait 2\n" +
        std::string(kConsent) +
        "wait 2\n"
        "call ShowDirectAds\n"
        "wait 5\n";
    Result r = Play(script, {"--ads-sandbox", "duration=1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto consent = r.Events("store", {{"key", "IsAccepted"}});
    ASSERT_EQ(consent.size(), 1u);
    const int consentFrame = consent[0]["f"];
    const auto ads = r.Events("ad");
    ASSERT_FALSE(ads.empty());
    for (const auto& e : ads) EXPECT_GE(e["f"].get<int>(), consentFrame) << e;
    EXPECT_GE(r.Events("page", {{"at", "menu"}, {"acted", true}}).size(), 1u) << "the requests ran";
    EXPECT_EQ(r.Events("ad", {{"network", "Google"}, {"kind", "banner"}, {"op", "loaded"}}).size(), 1u);
    EXPECT_EQ(ChainsShown(r).back(), "Google");
}

// However many events or callbacks a network sends for one video, one reward reaches the game; the
// next video earns again.
TEST(AdsE2E, OneShownRewardedVideoGrantsOneReward) {
    struct Case {
        const char* name;
        std::string priorities;
        std::string sandbox;
        std::string script;
        std::size_t rewards;
        std::vector<json> chains;
    };
    const std::string fast = "google.latency=0,unity.latency=0,facebook.latency=0,duration=1,rewards=2";
    const std::string watched = "wait-for ad kind=rewarded op=closed 10\n";
    const std::string twice =
        "call ShowRewardedVideo\n" + watched + "wait 3\ncall ShowRewardedVideo\n" + watched;
    const std::vector<Case> cases{
        {"Applovin",
         "Google;Google;Google",
         fast,
         // One video's events, a duplicate display and a late approval among them; then the next video.
         "call applovin DISPLAYEDREWARDED\ncall applovin REWARDAPPROVED\ncall applovin REWARDAPPROVEDINFO\n"
         "call applovin DISPLAYEDREWARDED\ncall applovin HIDDENREWARDED\ncall applovin REWARDAPPROVEDINFO\n"
         "call applovin LOADEDREWARDED\n"
         "call applovin DISPLAYEDREWARDED\ncall applovin REWARDAPPROVEDINFO\ncall applovin HIDDENREWARDED\n",
         2,
         {}},
        // Google reloads its video at the next attempt after one was shown.
        {"Google",
         "Google;Google;Google",
         fast + ",unity.absent",
         "call ShowRewardedVideo\n" + watched + "call ShowRewardedVideo\nwait 1\ncall ShowRewardedVideo\n" +
             watched,
         2,
         {"Google", nullptr, "Google"}},
        {"Unity", "Google;Google;Unity", fast, twice, 2, {"Unity", "Unity"}},
        {"Facebook", "Google;Google;Facebook", fast, twice, 2, {"Facebook", "Facebook"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevServer server(Config(kQuietPages, c.priorities));
        ASSERT_GT(server.port(), 0);
        Result r = Play(
            std::string("wait-for config source=server 20\n") + kConsent + "wait 2\n" + c.script + "wait 1\n",
            {"--set-deploy", "xmlUrlAndroid=" + server.Url(), "--ads-sandbox", c.sandbox});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.Events("facade", {{"call", "CallBackVideo"}}).size(), c.rewards);
        EXPECT_EQ(ChainsShown(r), c.chains);
        if (!c.chains.empty()) {
            EXPECT_EQ(r.Events("ad", {{"network", c.name}, {"op", "reward"}}).size(), 4u)
                << "the SDK reported each reward twice";
        }
    }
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
