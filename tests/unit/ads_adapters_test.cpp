// The network adapters and the sandbox SDKs under them: age rules, load cycles, rewards, and a
// shown ad taking the screen.
#include <gtest/gtest.h>

#include "ads/JAdController.h"
#include "ads/JFacebookAds.h"
#include "ads/JGoogleAds.h"
#include "ads/JRewardVideoHandler.h"
#include "ads/JUnityAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/time.h"
#include "platform/sdk/ads/google.h"
#include "platform/sdk/ads/unity.h"
#include "tests/unit/ads_world.h"

namespace rl::test {
namespace {

sdk::AdSandboxConfig Fast(bool complete = true) {
    sdk::AdSandboxConfig c;
    c.google.latency = c.unity.latency = c.facebook.latency = 0;
    c.complete = complete;
    c.duration = 1;
    return c;
}

std::size_t Rewards(const AdsWorld& w) {
    return w.Events("facade", {{"call", "CallBackVideo"}}).size();
}

TEST(AdAdapters, AgeThirteenIsChildDirectedAndAgeFourteenIsNot) {
    for (int age : {13, 14}) {
        SCOPED_TRACE(age);
        const bool child = age <= 13;
        AdsWorld w(Fast());
        PlayerPrefs::SetInt("UserAge", age);
        w.Boot({});
        w.Run(0.5);
        EXPECT_EQ(sdk::google::MobileAds::LastRequest().tagForChildDirectedTreatment, child);
        EXPECT_EQ(JUnityAds::instance->gameId, child ? "1000002" : "1000001");
        EXPECT_EQ(sdk::unity::Advertisement::GameId(), JUnityAds::instance->gameId);
        EXPECT_EQ(w.Events("ad", {{"network", "Facebook"}}).empty(), child);
        EXPECT_EQ(JFacebookAds::instance->ShowInterstitialAd(), !child);
        w.Run(2);
        EXPECT_EQ(JFacebookAds::instance->ShowRewardedVideo(), !child);
    }
}

TEST(AdAdapters, TwoGoogleRewardedVideosGrantOneRewardEach) {
    AdsWorld w(Fast());
    w.Boot({});
    w.Run(0.5);
    auto* g = JGoogleAds::instance.get();
    ASSERT_TRUE(g->ShowRewardedVideo());
    w.Run(2);
    EXPECT_EQ(Rewards(w), 1u);
    EXPECT_FALSE(g->ShowRewardedVideo()) << "reloaded only at the next attempt";
    w.Run(0.5);
    ASSERT_TRUE(g->ShowRewardedVideo());
    w.Run(2);
    EXPECT_EQ(Rewards(w), 2u);
}

TEST(AdAdapters, GoogleSkipVideoAskedWhileLoadingStartsNoSecondLoad) {
    sdk::AdSandboxConfig c = Fast();
    c.google.latency = 3;
    AdsWorld w(c);
    w.Boot({});
    auto* g = JGoogleAds::instance.get();
    EXPECT_FALSE(g->ShowSkipVideo());
    w.Run(1);
    EXPECT_FALSE(g->ShowSkipVideo());
    EXPECT_EQ(w.Events("ad", {{"network", "Google"}, {"kind", "skip"}, {"op", "load"}}).size(), 1u);
    w.Run(2.5);
    EXPECT_TRUE(g->ShowSkipVideo());
}

TEST(AdAdapters, FacebookInterstitialsInARowAreShownThenReloadedThenShown) {
    AdsWorld w(Fast());
    w.Boot({});
    w.Run(0.1);
    auto* f = JFacebookAds::instance.get();
    std::vector<bool> got;
    for (int i = 0; i < 3; ++i) {
        got.push_back(f->ShowInterstitialAd());
        w.Run(1.5);  // the shown ad closes; an answering network loads at once
    }
    EXPECT_EQ(got, (std::vector<bool>{true, false, true}));
}

TEST(AdAdapters, RewardsFollowWhetherTheVideoWasWatched) {
    struct Case {
        const char* name;
        bool complete;
        std::size_t rewards;
    };
    for (Case k : {Case{"skipped", false, 0}, Case{"finished", true, 1}}) {
        SCOPED_TRACE(k.name);
        AdsWorld w(Fast(k.complete));
        w.Boot({});
        w.Run(0.5);
        ASSERT_TRUE(JUnityAds::instance->ShowRewardedVideo());
        w.Run(2);
        EXPECT_EQ(Rewards(w), k.rewards) << "Unity";
        ASSERT_TRUE(JFacebookAds::instance->ShowRewardedVideo());
        w.Run(4);
        EXPECT_EQ(Rewards(w), 2 * k.rewards) << "Facebook";
        // Facebook asks for its next video 2 s after an earned one, otherwise at the next attempt.
        EXPECT_EQ(w.Events("ad", {{"network", "Facebook"}, {"kind", "rewarded"}, {"op", "load"}}).size(),
                  k.complete ? 2u : 1u);
    }
}

TEST(AdAdapters, ApplovinEventsGrantRewardsByTheirText) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"REWARDAPPROVEDINFO", true}, {"DISPLAYEDREWARDED", true}, {"REWARDAPPROVED", true},
        {"HIDDENREWARDED", false},    {"LOADEDREWARDED", false},   {"LOADREWARDEDFAILED", false},
        {"rewardapproved", false},    {"CLICKED", false},
    };
    for (auto [ev, grants] : cases) {
        AdsWorld w;  // each event as the first of a video
        w.Boot({});
        EXPECT_EQ(JRewardVideoHandler::instance->onAppLovinEventReceived(ev), grants) << ev;
        EXPECT_EQ(Rewards(w), grants ? 1u : 0u) << ev;
    }
}

// The SDK refuses a show while another network's ad has the screen: no show operation of the
// adapter reports it as shown, and its ads stay loaded for the next request.
TEST(AdAdapters, GoogleShowsRefusedByTheSdkReturnFalse) {
    AdsWorld w(Fast());
    w.Boot({});
    auto* g = JGoogleAds::instance.get();
    EXPECT_FALSE(g->ShowSkipVideo());  // its first load starts at the first request
    w.Run(0.5);
    ASSERT_TRUE(JUnityAds::instance->ShowInterstitialAd());
    for (auto [name, show] : {std::pair{"interstitial", &JGoogleAds::ShowInterstitialAd},
                              {"skip", &JGoogleAds::ShowSkipVideo},
                              {"rewarded", &JGoogleAds::ShowRewardedVideo}}) {
        EXPECT_FALSE((g->*show)()) << name;
        EXPECT_EQ(
            w.Events("ad", {{"network", "Google"}, {"kind", name}, {"op", "show"}, {"ok", "false"}}).size(),
            1u)
            << name;
    }
    w.Run(1.5);  // Unity's ad closes
    EXPECT_TRUE(g->ShowRewardedVideo());
    w.Run(1.5);
    EXPECT_EQ(Rewards(w), 1u);
    EXPECT_TRUE(g->ShowInterstitialAd());
}

// Duplicate reward reports of one video, from any network, grant one reward; the next video earns.
TEST(AdAdapters, ASecondRewardReportOfOneVideoGrantsNothing) {
    AdsWorld w(Fast());
    w.Boot({});
    w.Run(0.5);
    auto& video = sdk::google::RewardBasedVideoAd::Instance();
    video.onRewarded();  // no video of this adapter has been shown
    EXPECT_EQ(Rewards(w), 0u);
    ASSERT_TRUE(JGoogleAds::instance->ShowRewardedVideo());
    w.Run(1.5);
    EXPECT_EQ(Rewards(w), 1u);
    video.onRewarded();
    EXPECT_EQ(Rewards(w), 1u) << "a late repeat of the same video's reward";
    EXPECT_FALSE(JGoogleAds::instance->ShowRewardedVideo());
    w.Run(0.5);
    ASSERT_TRUE(JGoogleAds::instance->ShowRewardedVideo());
    w.Run(1.5);
    EXPECT_EQ(Rewards(w), 2u);
}

// Asking for a video while Facebook's is on screen makes no new ad object, which would drop the
// shown one with its callbacks: the video on screen still closes and grants its reward.
TEST(AdAdapters, AFacebookVideoAskedForAgainWhileShownStillGrantsItsReward) {
    AdsWorld w(Fast());
    w.Boot({});
    w.Run(0.5);
    auto* f = JFacebookAds::instance.get();
    ASSERT_TRUE(f->ShowRewardedVideo());
    EXPECT_FALSE(f->ShowRewardedVideo());
    EXPECT_FALSE(f->ShowInterstitialAd());
    w.Run(0.5);
    EXPECT_EQ(w.Events("ad", {{"network", "Facebook"}, {"kind", "rewarded"}, {"op", "load"}}).size(), 1u);
    w.Run(1);
    EXPECT_EQ(Rewards(w), 1u);
    EXPECT_TRUE(f->didClose);
    w.Run(2.5);  // the next video, asked for 2 s after the earned one
    EXPECT_TRUE(f->ShowRewardedVideo());
}

// The reward resets the controller's rewarded timer and reaches the game's callback.
TEST(AdAdapters, CallBackVideoResetsTheRewardedTimerAndCallsTheGame) {
    AdsWorld w;
    w.Boot({});
    w.Run(3);
    int calls = 0;
    JAllCalls::onVideoReward = [&calls] { ++calls; };
    JAllCalls::CallBackVideo();
    JAllCalls::onVideoReward = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(JAdController::instance->previousTimeRewardedOrIVR, Time::time());
    JAllCalls::CallBackVideo();
    EXPECT_EQ(w.Events("stub", {{"call", "GameManager.VideoCallBack"}}).size(), 1u);
}

TEST(AdSandbox, AShownAdTakesTheScreenAndStopsTheGameClockUntilItCloses) {
    sdk::AdSandboxConfig c = Fast();
    c.duration = 2;
    AdsWorld w(c);
    w.Boot({});
    w.Run(0.5);
    ASSERT_TRUE(JGoogleAds::instance->ShowInterstitialAd());
    const double shownAt = Time::time();
    w.Run(1.5);
    EXPECT_TRUE(w.engine.screenTaken());
    EXPECT_FALSE(w.engine.hasFocus());
    EXPECT_NEAR(Time::time() - shownAt, 0, 0.051) << "at most the frame of the show itself";
    w.Run(1);
    EXPECT_FALSE(w.engine.screenTaken());
    EXPECT_TRUE(w.engine.hasFocus());
    EXPECT_GT(Time::time() - shownAt, 0.4);
    EXPECT_EQ(w.Events("focus").size(), 2u);
    EXPECT_EQ(w.Events("ad", {{"kind", "interstitial"}, {"op", "closed"}, {"network", "Google"}}).size(), 1u);
}

TEST(AdSandbox, LoadsFailUntilTheSdkIsInitialisedAndFillFollowsTheSeed) {
    AdsWorld w(Fast());
    w.Boot({}, {}, /*consent=*/false);
    // Before the networks are initialised the adapters make nothing at all.
    EXPECT_FALSE(JGoogleAds::instance->ShowInterstitialAd());
    EXPECT_FALSE(JUnityAds::instance->ShowRewardedVideo());
    EXPECT_FALSE(JFacebookAds::instance->ShowInterstitialAd());
    w.Run(0.2);
    EXPECT_TRUE(w.Events("ad").empty());
    // The SDK itself fails a load it was not initialised for.
    sdk::google::InterstitialAd ad("unit");
    ad.LoadAd({});
    w.Run(0.2);
    EXPECT_EQ(w.Events("ad", {{"op", "load"}, {"ok", "false"}}).size(), 1u);
    EXPECT_EQ(w.Events("ad", {{"op", "failed"}}).size(), 1u);

    std::string error;
    EXPECT_FALSE(sdk::ParseAdSandbox("google.fill=2", error));
    EXPECT_FALSE(sdk::ParseAdSandbox("applovin.fill=1", error));
    EXPECT_FALSE(sdk::ParseAdSandbox("complete=yes", error));
    EXPECT_FALSE(sdk::ParseAdSandbox("rewards=0", error));
    EXPECT_FALSE(sdk::ParseAdSandbox("rewards=1.5", error));
    auto parsed = sdk::ParseAdSandbox(
        "google.fill=0.5,unity.absent,facebook.latency=2,google.late,complete=0,duration=1,rewards=2", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->google.late);
    EXPECT_FALSE(parsed->unity.late);
    EXPECT_FALSE(sdk::ParseAdSandbox("google.late=1", error));
    EXPECT_EQ(parsed->google.fill, 0.5);
    EXPECT_FALSE(parsed->unity.present);
    EXPECT_EQ(parsed->facebook.latency, 2);
    EXPECT_FALSE(parsed->complete);
    EXPECT_EQ(parsed->duration, 1);
    EXPECT_EQ(parsed->rewards, 2);
}

}  // namespace
}  // namespace rl::test
