// The placement controller against the sandbox networks: page codes with their interval tests and
// timers, the interstitial-video-rewarded cycle, the priority chains, the switches and the device rule.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/AdsDataHelperComponent.h"
#include "ads/ConfigCache.h"
#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/time.h"
#include "platform/sdk/device.h"
#include "redline_version.h"
#include "tests/unit/ads_world.h"

namespace rl::test {
namespace {

// One request and its expected outcome. Waits add up within a scenario: 119 and then 1.1 put the
// second request 120.1 s after the first wait began. `acted` and `chain` are separate because a
// page can act without walking a chain, as code "0" does.
struct Step {
    double wait;             // game seconds before the request
    std::string page;        // the page asked for
    bool acted;              // the `page` event's verdict
    std::string chain;       // the chain walked ("interstitial", "skip", "rewarded"), empty: none
    // NaN marks a step that leaves the countdown unchecked. Zero could not serve, since it is a
    // possible countdown value. NaN compares unequal even to itself, so the check has to go
    // through std::isnan.
    double remaining = NAN;  // currentTime after the request, when checked
};

// The steps of a scenario share one world, so timers and the place in the ivr cycle carry over
// from step to step, and reordering the steps changes what they should expect.
struct Scenario {
    const char* name;
    // Maps a page to its code. A page may be left out: "settings" is requested without an entry in
    // the "0" scenario and is expected to act without a chain.
    std::map<std::string, std::string> pages;
    std::vector<Step> steps;
    std::string adcolony = "";
};

// Nobody has consented, so no network fills and nothing takes the screen: the game clock runs
// exactly as the steps say, and every walked chain ends with nothing shown.
TEST(AdController, PageCodesTestTheirIntervalAndResetTheirTimer) {
    // The remaining times follow from the intervals. For "ad", 119 s of a 120 s interval leaves 1,
    // another 1.1 s lets it act and restarts the timer, and 60 s later 60 remain. One timer can be
    // held to different intervals: after "ui" resets the rewarded timer, "f" still has 120 s to
    // wait, while "fr" acts 30.1 s later. The ivr steps move between three pages to show that the
    // cycle and its timer belong to the controller and not to a page.
    const std::vector<Scenario> scenarios = {
        {"ad: no earlier than the interval after the configuration; 60 s after acting it waits 60 more",
         {{"menu", "ad"}},
         {{119, "menu", false, "", 1},
          {1.1, "menu", true, "interstitial"},
          {60, "menu", false, "", 60},
          {60.1, "menu", true, "interstitial"}}},
        {"c resets only the skip-video timer, so it acts again a second later",
         {{"menu", "c"}},
         {{120.1, "menu", true, "interstitial"}, {1, "menu", true, "interstitial"}}},
        {"u tests the skip-video timer that c resets, and resets the rewarded timer that mv tests",
         {{"menu", "c"}, {"levelCom", "u"}, {"levelFail", "mv"}},
         {{30, "levelCom", true, "skip"},
          {0, "levelFail", false, "", 30},
          {91, "menu", true, "interstitial"},
          {0, "levelCom", false, "", 30},
          {31, "levelCom", true, "skip"}}},
        {"f and fr act at every request until ui resets the rewarded timer",
         {{"menu", "f"}, {"levelCom", "fr"}, {"settings", "ui"}},
         {{120, "menu", true, "interstitial"},
          {1, "menu", true, "interstitial"},
          {0, "levelCom", true, "rewarded"},
          {0, "settings", true, "interstitial"},
          {0, "menu", false, "", 120},
          {30.1, "levelCom", true, "rewarded"}}},
        {"ChartBoost acts at once and resets the interstitial timer that ad tests",
         {{"menu", "ChartBoost"}, {"levelCom", "ad"}},
         {{0, "menu", true, "interstitial"},
          {150, "menu", true, "interstitial"},
          {1, "levelCom", false, "", 119}}},
        {"Admob and AdColony never wait",
         {{"menu", "Admob"}, {"store", "AdColony"}},
         {{0, "menu", true, "interstitial"},
          {0, "menu", true, "interstitial"},
          {0, "store", true, "interstitial"}}},
        {"apl is off unless the deployment says exactly true",
         {{"menu", "apl"}},
         {{200, "menu", false, ""}},
         "True"},
        {"apl with the switch on tests the interstitial interval",
         {{"menu", "apl"}},
         {{100, "menu", false, "", 20}, {20.1, "menu", true, "interstitial"}},
         "true"},
        {"ivr cycles interstitial, skip video, rewarded video, each after the interval",
         {{"menu", "ivr"}, {"levelCom", "ivr"}, {"paused", "ivr"}},
         {{120, "menu", true, "interstitial"},
          {60, "levelCom", false, "", 60},
          {60.1, "levelCom", true, "skip"},
          {120.1, "paused", true, "rewarded"},
          {120.1, "menu", true, "interstitial"}}},
        {"0 is the action that shows nothing; other codes name none",
         {{"menu", "0"}, {"levelCom", "AD"}},
         {{200, "menu", true, ""}, {0, "levelCom", false, ""}, {0, "settings", true, ""}}},
        {"the Null page runs ad", {}, {{120.1, "Null", true, "interstitial"}, {1, "Null", false, ""}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new world for each scenario keeps timers from leaking into the next one.
        AdsWorld w;
        w.Boot({.pages = s.pages}, {.shouldShowAdcolony = s.adcolony}, /*consent=*/false);
        auto* c = JAdController::instance.get();
        ASSERT_NE(c, nullptr);
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& st = s.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            w.Run(st.wait);
            // Clearing after the wait and just before the request leaves only this request's
            // events, which is what makes the exact counts below meaningful.
            w.trace.Clear();
            c->ShowAd(st.page);
            auto pages = w.Events("page");
            // A refused request must also report its page event, so one event is expected whatever
            // the verdict. The assertion is fatal because pages[0] is read next, and a failure
            // here ends the whole test, including the scenarios still to come.
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(AdsWorld::Field(pages[0], "at"), st.page);
            EXPECT_EQ(AdsWorld::Field(pages[0], "acted"), st.acted ? "true" : "false");
            auto chains = w.Events("chain");
            if (st.chain.empty()) {
                EXPECT_TRUE(chains.empty());
            } else {
                ASSERT_EQ(chains.size(), 1u);
                EXPECT_EQ(AdsWorld::Field(chains[0], "kind"), st.chain);
            }
            if (!std::isnan(st.remaining)) {
                // The tolerance stays below the 0.1 s by which waits such as 60.1 overshoot their
                // interval.
                EXPECT_NEAR(c->currentTime, st.remaining, 0.06);
            }
        }
    }
}

// `key` names the network that should head the chain. A key that heads none, such as "Chartboost",
// gets the default order: with Google at fill 0 the walk goes on to Unity.
struct ChainCase {
    const char* name;
    JAdController::AdKind kind;
    std::string key;
    sdk::AdSandboxConfig sandbox;
    std::string shown;  // "null" when nothing
};

// Takes the three fills first and the three presence flags after them, both in the order Google,
// Unity, Facebook. Networks(1, 1, 1, true, false) therefore fills everywhere but has no Unity.
sdk::AdSandboxConfig Networks(double g, double u, double f, bool gp = true, bool up = true, bool fp = true) {
    sdk::AdSandboxConfig c;
    c.google = {gp, g, 0.2};
    c.unity = {up, u, 0.2};
    c.facebook = {fp, f, 0.2};
    return c;
}

// Every present network has consented and loaded what it loads at initialisation; a fill of 0
// leaves a network with nothing ready.
TEST(AdController, ChainsAskInOrderAndStopAtTheFirstShownOrAbsentNetwork) {
    using K = JAdController::AdKind;
    // Absent and empty networks differ: an empty one passes the request on, an absent one ends the
    // walk. With key "Facebook" and Networks(1, 1, 0, false), Facebook has nothing, Google comes
    // next and is absent, so the result is "null" although Unity could have filled.
    const std::vector<ChainCase> cases = {
        {"Google first by default", K::Interstitial, "Google", Networks(1, 1, 1), "Google"},
        {"Facebook heads its chain", K::Interstitial, "Facebook", Networks(1, 1, 1), "Facebook"},
        {"Unity heads its chain", K::Interstitial, "Unity", Networks(1, 1, 1), "Unity"},
        {"a network with nothing passes on", K::Interstitial, "Chartboost", Networks(0, 1, 1), "Unity"},
        {"the empty key is the default order", K::Interstitial, "", Networks(0, 0, 1), "Facebook"},
        {"Unity absent: Google is not tried", K::Interstitial, "Unity", Networks(1, 1, 1, true, false),
         "null"},
        {"an absent network ends the walk", K::Interstitial, "Facebook", Networks(1, 1, 0, false), "null"},
        {"Facebook's interstitial stands in for a skip video", K::SkipVideo, "Facebook", Networks(1, 1, 1),
         "Facebook"},
        {"Google's skip video loads only when first asked for", K::SkipVideo, "Google", Networks(1, 1, 1),
         "Unity"},
        {"rewarded from Unity", K::RewardedVideo, "Unity", Networks(1, 1, 1), "Unity"},
        {"rewarded falls to Google", K::RewardedVideo, "Facebook", Networks(1, 1, 0), "Google"},
        {"nothing anywhere", K::RewardedVideo, "Google", Networks(0, 0, 0), "null"},
    };
    for (const ChainCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        AdsWorld w(cc.sandbox);
        w.Boot({});
        // Gives the loads begun at start-up time to finish. The clear that follows drops their
        // events, so only the walk itself is counted.
        w.Run(1);
        w.trace.Clear();
        auto* c = JAdController::instance.get();
        const bool shown = cc.kind == K::Interstitial ? c->ShowInterstitialWithPriority(cc.key)
                           : cc.kind == K::SkipVideo  ? c->ShowSkipVideoWithPriority(cc.key)
                                                      : c->ShowRewardedVideoWithPriority(cc.key);
        auto chains = w.Events("chain");
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_EQ(AdsWorld::Field(chains[0], "key"), cc.key);
        EXPECT_EQ(AdsWorld::Field(chains[0], "shown"), cc.shown);
        EXPECT_EQ(shown, cc.shown != "null");
        // The return value, the chain event and the adapters' own events must agree. Exactly one
        // successful show also proves that the walk stopped there and no second network showed an
        // ad.
        EXPECT_EQ(w.Events("ad", {{"op", "show"}, {"ok", "true"}}).size(), shown ? 1u : 0u);
    }
}

TEST(AdController, TheLoadingPageFollowsItsSwitchInAnyCase) {
    // The first element is spelled out as a std::pair because the element type is deduced from it;
    // the bare braces after it convert to that type.
    for (auto [value, acts] :
         {std::pair{"off", false}, {"Off", false}, {"OFF", false}, {"", true}, {"on", true}}) {
        SCOPED_TRACE(value);
        AdsWorld w;
        w.Boot({.pages = {{"loading", value}}}, {}, false);
        w.trace.Clear();
        // Asked for straight after the start-up with no game time run, so an interval test on this
        // page would make the acting cases fail.
        JAdController::instance->ShowAd("loading");
        auto pages = w.Events("page");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(AdsWorld::Field(pages[0], "code"), value);
        EXPECT_EQ(AdsWorld::Field(pages[0], "acted"), acts ? "true" : "false");
        EXPECT_EQ(w.Events("chain", {{"kind", "interstitial"}}).size(), acts ? 1u : 0u)
            << "no interval, at once";
    }
}

// What each switch lets through: page requests, the loading and direct interstitials, the banner and
// rewarded videos.
TEST(AdController, SwitchesGateTheirRequests) {
    // The three flags are expectations: whether page, loading and direct requests, the banner, and
    // rewarded videos get through.
    struct Case {
        const char* name;
        std::string initializeType;
        std::string disable;
        bool pages, banner, rewarded;
    };
    // The disable text holds entries separated by semicolons. The running version is put second,
    // after "0.0", so a match on the first entry alone would not pass.
    for (const Case& k : {Case{"nothing off", "0", "", true, true, true},
                          Case{"initializeType -1", "-1", "", false, true, true},
                          Case{"this version switched off", "0", std::string("0.0;") + REDLINE_VERSION, false,
                               false, false}}) {
        SCOPED_TRACE(k.name);
        AdsWorld w;
        // "Admob" never waits, so a refused page request can only come from the switch and not
        // from a timer.
        w.Boot({.pages = {{"menu", "Admob"}}, .disable = k.disable}, {.initializeType = k.initializeType});
        w.Run(1);
        w.trace.Clear();
        auto* c = JAdController::instance.get();
        c->ShowAd("menu");
        EXPECT_EQ(c->ShowDirectAds(), k.pages);
        EXPECT_EQ(c->ShowLoadingAds(), k.pages);
        EXPECT_EQ(w.Events("page").size(), k.pages ? 1u : 0u);
        // Three chains when open: one each from ShowAd, ShowDirectAds and ShowLoadingAds.
        EXPECT_EQ(w.Events("chain", {{"kind", "interstitial"}}).size(), k.pages ? 3u : 0u);
        c->ShowBanner();
        EXPECT_EQ(w.Events("ad", {{"kind", "banner"}, {"op", "load"}}).size(), k.banner ? 1u : 0u);
        c->ShowRewardedVideo();
        EXPECT_EQ(w.Events("chain", {{"kind", "rewarded"}}).size(), k.rewarded ? 1u : 0u);
        // Only the version list sets this flag. An initializeType of -1 also stops the page
        // requests but leaves it false.
        EXPECT_EQ(JAllCalls::IsAdsDisable(), !k.disable.empty());
    }
}

TEST(AdController, RequestsBeforeTheStartUpAreRefusedAndDelaysRunOnTheGameClock) {
    AdsWorld w;
    // The framework is created directly instead of through Boot, so the instance exists while its
    // start-up routine has not yet run and the first request can fall in that gap.
    CreateAdsFramework({.defaultServerData = ConfigText{.pages = {{"menu", "Admob"}}}.Text()});
    auto* c = JAdController::instance.get();
    c->ShowAd("menu");
    EXPECT_TRUE(w.Events("page").empty());
    EXPECT_EQ(w.Events("log", {{"msg", "Can't show ads"}}).size(), 1u);

    w.engine.Frame(0.05);  // the start-up routine asks for the text; the request fails at once
    w.engine.Frame(0);     // and the routine parses the fallback
    ASSERT_EQ(w.Events("config", {{"source", "fallback"}}).size(), 1u);
    Time::SetTimeScale(0);
    c->ShowAd("menu", 0.45f, 0.45f);
    w.Run(10);
    EXPECT_TRUE(w.Events("page").empty()) << "a delay does not end while the game is paused";
    Time::SetTimeScale(1);
    // Read after the pause, yet equal to the game time of the request, because the clock stood
    // still at time scale 0.
    const double asked = Time::time();
    w.Run(1, 0.01);
    auto pages = w.Events("page");
    ASSERT_EQ(pages.size(), 1u);
    // With 0.01 s frames the delay ends on the first frame at or past 0.45, so at most one frame
    // late; the extra 0.001 absorbs rounding.
    EXPECT_NEAR(pages[0].time - asked, 0.45, 0.011);
}

TEST(AdController, DeviceRuleReadsTheAndroidVersion) {
    // The major and minor numbers must exceed the minimum: 5.0.2 counts as 5.0 and fails against
    // 5, 5.1.1 counts as 5.1 and passes. The comparison is numeric, since as text "12" would sort
    // below "5". The "Android OS" prefix is not required, as "4.0" fails without it, and a
    // description without a version passes.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Android OS 10 / API-29 (QP1A.190711.020)", true},
        {"Android OS 8.1.0 / API-27 (OPM1.171019.011)", true},
        {"Android OS 5.0.2 / API-21 (LRX22G)", false},
        {"Android OS 5.1.1 / API-22 (LMY47V)", true},
        {"Android OS 4.4.4 / API-19 (KTU84P)", false},
        {"Android OS 5 / API-21", false},
        {"Android OS 12.1.0 / API-32", true},
        {"Linux 6.1.0-18-amd64", true},
        {"", true},
        {"4.0", false},
        {"Android OS beta / API-99", true},
    };
    for (auto [description, passes] : cases)
        EXPECT_EQ(JAdController::ShouldEnableAds(description, 5), passes) << description;
    // A second minimum shows that the bound comes from the argument and is strict: 7.0 does not
    // exceed 7.
    EXPECT_FALSE(JAdController::ShouldEnableAds("Android OS 7.0 / API-24", 7));
}

TEST(AdController, FailedDeviceRuleLeavesEveryAdapterAbsent) {
    AdsWorld w;
    // Has to come before Boot, because the start-up evaluates the rule and stores the result in
    // shouldEnableAds.
    sdk::Device::SetOperatingSystem("Android OS 5.0.2 / API-21 (LRX22G)");  // goes with the world
    w.Boot({.pages = {{"menu", "Admob"}}});
    EXPECT_FALSE(JAdController::shouldEnableAds);
    w.Run(2);
    JAdController::instance->ShowAd("menu");
    JAdController::instance->ShowRewardedVideo();
    JAdController::instance->ShowBanner();
    EXPECT_TRUE(w.Events("ad").empty());
    // The page request and the rewarded request each still walk a chain that ends with nothing;
    // the banner adds no chain event.
    EXPECT_EQ(w.Events("chain", {{"shown", "null"}}).size(), 2u);
}

// No network loads or shows an ad before consent, however the request reaches it; consent given
// after the start-up initialises the networks then.
TEST(AdController, NothingShowsBeforeConsent) {
    AdsWorld w;
    w.Boot({.pages = {{"menu", "Admob"}}}, {}, /*consent=*/false);
    w.Run(2);
    auto* c = JAdController::instance.get();
    // Three kinds under three keys make nine walks, so each network gets to head a chain of each
    // kind.
    for (auto kind : {"Google", "Unity", "Facebook"}) {
        c->ShowInterstitialWithPriority(kind);
        c->ShowSkipVideoWithPriority(kind);
        c->ShowRewardedVideoWithPriority(kind);
    }
    w.Run(2);
    EXPECT_TRUE(w.Events("ad", {{"ok", "true"}}).empty());
    // Consent is stored first and the initialisation called after it, with time to load before the
    // next request.
    PlayerPrefs::SetInt("IsAccepted", 1);
    c->InitializeAdsAfterAgeSelection();
    w.Run(2);
    c->ShowAd("menu");
    // The trace is not cleared in this test. The filter on "Google" leaves out the nine earlier
    // walks, which ended with nothing shown.
    EXPECT_EQ(w.Events("chain", {{"shown", "Google"}}).size(), 1u);
    EXPECT_EQ(w.Events("ad", {{"network", "Unity"}, {"op", "loaded"}}).size(), 3u) << "Unity initialised now";
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// The kept configuration stands in for an unreachable server (the world's endpoint never resolves)
// when the deployment keeps one and it was kept for this app id; else the shipped text does.
TEST(AdController, AnUnreachableServerLeavesTheKeptConfigurationElseTheShippedOne) {
    struct Case {
        const char* name;
        bool configCache;
        std::string keptFor;  // app id of the kept text; empty: nothing kept
        const char* source;
        const char* menuCode;  // what the parsed configuration says
    };
    const std::vector<Case> cases = {
        {"kept for this app", true, "redline", "cache", "ad"},
        {"kept for another app", true, "other", "fallback", "0"},
        {"nothing kept", true, "", "fallback", "0"},
        {"the deployment keeps none", false, "redline", "fallback", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld world;
        JAds::configCache = c.configCache;
        ConfigText kept;
        kept.pages = {{"menu", "ad"}};
        if (!c.keptFor.empty()) ConfigCache::Save(c.keptFor, kept.Text(), "\"kept\"");
        world.Boot(ConfigText{});
        const auto config = world.Events("config");
        ASSERT_EQ(config.size(), 1u);
        EXPECT_EQ(TestWorld::Field(config[0], "source"), c.source);
        EXPECT_EQ(TestWorld::Field(config[0], "etag"),
                  std::string(c.source) == "cache" ? "\"kept\"" : "null");
        EXPECT_EQ(AdsDataHelperComponent::instance->config.adsPages.menu, c.menuCode);
    }
}

}  // namespace
}  // namespace rl::test
