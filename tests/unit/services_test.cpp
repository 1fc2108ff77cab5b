// The engagement services over the sandbox stand-ins: social rewards judged on the return to the
// game, notifications, analytics, game services with the sign-in reward, sharing and the review.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/analytics.h"
#include "platform/sdk/services/services.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "services/InAppReviewManager.h"
#include "services/JFacebook.h"
#include "services/JFirebaseManager.h"
#include "services/JFreeCredit.h"
#include "services/JGameServices.h"
#include "services/JNotification.h"
#include "services/Services.h"
#include "services/Wallet.h"
#include "tests/support/test_world.h"

namespace {

using namespace rl;

std::string Text(const TraceEvent& e, const char* key) {
    const TraceValue* v = e.Find(key);
    return v ? TraceValueText(*v) : "<none>";
}

// The game's side of the rewards: they land in the profile's "Coins".
struct ProfileWallet : Wallet {
    // Each payment is added to the coins already stored, so two rewards settled on the same return
    // show up as their sum.
    void Pay(int coins) override { PlayerPrefs::SetInt("Coins", PlayerPrefs::GetInt("Coins") + coins); }
};

// The framework's kept root with the facade and the configuration, the services made on it (and
// switched on as the controller's start-up does), the game's wallet, a fixed device clock and the
// trace.
struct ServicesWorld : test::WorldTest {
    // The clock starts ten seconds before 10:00:00, so the notification test can reach the full
    // hour with a short run.
    ServicesWorld() : WorldTest({.clock = DateTime::Make(2026, 5, 4, 9, 59, 50)}) {}

    void SetUp() override {
        // The settings in JAds are static and outlive a test, so they are cleared before they are
        // filled here and again in TearDown.
        JAds::Reset();
        JAds::youTubeSubUrl = "https://video.invalid/channel/redline";
        JAds::facebookPage = "https://social.invalid/redline";
        JAds::googleLeaderBoardAndroidID = "LBredline000000001";
        // Five entries make 0 to 4 the valid achievement indexes; index 4 stands for "AC5".
        JAds::googleAchievementIDs = {"AC1", "AC2", "AC3", "AC4", "AC5"};
        JAds::packageId = "dev.redline.redline";
        JAds::storeAppLink = "market://details?id=";
        JAds::storeWebLink = "https://store.invalid/store/apps/details?id=";
        JAllCalls::ResetRunState();
        Wallet::Register(std::make_unique<ProfileWallet>());
        sdk::Services::Configure(config);
        sdk::Services::Install(engine, {});
        root = GameObject::Create("JAdsFramework");
        Component::DontDestroyOnLoad(root);
        // Notifications are allowed by default in this world. A test that wants them off must
        // clear the flag before it switches the notification part on.
        root->AddComponent<AdsDataHelperComponent>()->config.showNotification = true;
        root->AddComponent<JAllCalls>();
        // The handles are kept so that each test chooses which parts to switch on. A part that is
        // left out behaves as absent, which several tests rely on.
        objects = CreateServices(root);
    }
    void TearDown() override {
        // Puts the default configuration back, so that a failing sign-in or a missing dependency
        // set by one test does not carry over to the next.
        sdk::Services::Configure({});
        JAds::Reset();
    }

    // Handles that no longer point to an object are skipped. The frame at the end lets the newly
    // active components run before the test calls them, and it moves the clock on by one frame.
    void SwitchOn(std::initializer_list<Ref<GameObject>> parts) {
        for (auto& p : parts)
            if (GameObject* g = p.get()) g->SetActive(true);
        Frames(1);
    }
    void SwitchOnAll() {
        SwitchOn({objects.notifcation, objects.firebaseManager, objects.gameServices, objects.jFacebook,
                  objects.reviewManager});
    }
    // Plays a trip out of the game: focus is lost, the given seconds pass, focus comes back. The
    // last frame is needed for the queued return to be handled, so a caller can check coins and
    // toasts straight after the call.
    void Away(double s) {
        engine.input().push_back({.kind = InputEvent::Kind::Focus, .on = false});
        Seconds(s);
        engine.input().push_back({.kind = InputEvent::Kind::Focus, .on = true});
        Frames(1);
    }

    // Messages come in the order they were shown, so comparing the whole list also proves that no
    // extra toast appeared.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> out;
        for (const auto& e : Events("toast")) out.push_back(Text(e, "msg"));
        return out;
    }
    std::vector<std::string> Logs() const {
        std::vector<std::string> out;
        for (const auto& e : Events("log")) out.push_back(Text(e, "msg"));
        return out;
    }
    // Reads the profile store directly, while the wallet writes through PlayerPrefs, so the check
    // covers what really reached the profile. It gives 0 before the first payment.
    int Coins() { return store().GetInt("Coins"); }

    sdk::ServicesConfig config;
    GameObject* root = nullptr;
    ServicesObjects objects;
};

// ---- social rewards on the facade

using SocialRewards = ServicesWorld;

// The share is timed from the channel click, not from its own start. After the click come 1 s and
// 0.5 s away, so the first share return is early and only asks again. The second return, some 2 s
// after the click, pays 200 because the request to try again is made just once.
TEST_F(SocialRewards, AnEarlyContactShareReturnAsksAgainOnceThenPays) {
    SwitchOnAll();
    Seconds(5);
    JAllCalls::OnYoutubeSubscribeClick();  // the channel click sets the reference time
    Away(1);
    JAllCalls::WhatsAppNormalShareToGetCoins();
    Away(0.5);
    EXPECT_EQ(Coins(), 0);
    JAllCalls::WhatsAppNormalShareToGetCoins();
    Away(0.5);
    EXPECT_EQ(Coins(), 200);
    // The first toast belongs to the channel click, whose own early return is judged before any
    // share is made.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Must subscribe to channel, Try Again",
                                                  "Must Share With Group, Try Again",
                                                  "Successfully Rewarded 200 Coins"}));
    // The flag is stored as the text "true", so it has to be read with GetString.
    EXPECT_EQ(store().GetString("IsWhatsAppNormalCreditGet"), "true");
}

TEST_F(SocialRewards, TwoEarlyChannelReturnsSetTheFlagWithoutCoinsAndNothingPaysAfter) {
    SwitchOnAll();
    JAllCalls::OnYoutubeSubscribeClick();
    Away(1);
    // The first early return only shows the toast; the key must stay absent, since its presence
    // would close the reward for good.
    EXPECT_FALSE(store().HasKey("IsSubscribeChannel"));
    JAllCalls::OnYoutubeSubscribeBy();
    Away(1);
    EXPECT_EQ(store().GetString("IsSubscribeChannel"), "true");
    JAllCalls::OnYoutubeSubscribeClick();
    Away(4);  // a timed return once the flag is set: the reward is not paid
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Must subscribe to channel, Try Again",
                                                  "Must subscribe to channel, Try Again"}));
    // The two calls of OnYoutubeSubscribeClick and the one of OnYoutubeSubscribeBy give the three
    // openings. The flag stops the reward, not the link.
    EXPECT_EQ(Events("url").size(), 3u) << "every click opens the channel";
}

TEST_F(SocialRewards, TheSettingsSubscribeButtonListensWhileItIsOn) {
    SwitchOnAll();
    GameObject* settings = GameObject::Create("SubscribeNow");
    settings->AddComponent<Button>();
    settings->AddComponent<SubscribeButton>();
    Frames(1);
    EXPECT_EQ(Logs().back(), "Subscribed Event Added");
    settings->SetActive(false);
    // No frame runs between the switch-off and this check, so the listener must be removed within
    // SetActive itself.
    EXPECT_EQ(Logs().back(), "Subscribed Event Removed");
}

TEST_F(SocialRewards, TimeAwayIsRealTimeWhateverTheTimeScale) {
    SwitchOnAll();
    // At scale 0 the scaled game time stands still, so 3.5 s away would count as nothing if the
    // reward were measured with it. The full 1000 coins show that it is not.
    Time::SetTimeScale(0);  // the pause page
    JAllCalls::OnYoutubeSubscribeClick();
    Away(3.5);
    Time::SetTimeScale(1);
    EXPECT_EQ(Coins(), 1000);
}

TEST_F(SocialRewards, NothingIsPendingWhenNothingOpened) {
    // A group share needs the share component to open anything. Four seconds away would be long
    // enough to pay, so the zero coins come from the action never having become pending.
    SwitchOn({objects.notifcation});  // no share component
    Seconds(4);
    JAllCalls::WhatsAppGroupShareToGetCoins();
    Away(4);
    JAds::youTubeSubUrl = "";  // a link the opener refuses
    JAllCalls::OnYoutubeSubscribeClick();
    Away(4);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_FALSE(store().HasKey("IsWhatsAppGroupCreditGet"));
}

TEST_F(SocialRewards, LosingFocusChangesNothingAndAMissingToastStillPays) {
    SwitchOn({objects.jFacebook});  // no notifications component: no toasts
    // These seconds pass before the share and still count, because a share does not restart the
    // reference time. That is why a return after just two frames pays the full 1000.
    Seconds(4);
    JAllCalls::WhatsAppGroupShareToGetCoins();
    engine.input().push_back({.kind = InputEvent::Kind::Focus, .on = false});
    Frames(2);
    EXPECT_EQ(Coins(), 0);
    // The pending action is held in freeCreditType. It must survive the loss of focus, as the
    // return is what judges it, and it is emptied once settled.
    EXPECT_EQ(JAllCalls::freeCreditType, "WhatsAppGroup");
    engine.input().push_back({.kind = InputEvent::Kind::Focus, .on = true});
    Frames(1);
    EXPECT_EQ(Coins(), 1000);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(JAllCalls::freeCreditType, "");
}

TEST_F(SocialRewards, TheSignInRewardPaysOnce) {
    SwitchOnAll();
    JAllCalls::CallBackSignInGoogle();
    // A repeated callback must leave 250 coins, not 500, and must not show a second toast.
    JAllCalls::CallBackSignInGoogle();
    EXPECT_EQ(Coins(), 250);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Successfully Get 250 Coins for Sign In"});
}

// ---- the free-credit page

struct FreeCreditPage : ServicesWorld {
    void SetUp() override {
        ServicesWorld::SetUp();
        // The facade's parts are live next to the page, so every return of focus reaches both
        // handlers and the tests can tell their payments apart.
        SwitchOnAll();
        GameObject* g = GameObject::Create("freeCreditPage");
        page = g->AddComponent<JFreeCredit>();
        // Makes a button as a child of the page object. The page's fields are wired by hand and
        // before the frame at the end of SetUp, so the page has its buttons when it first runs.
        auto button = [&](const char* name) {
            GameObject* b = GameObject::Create(name, &g->transform());
            return b->AddComponent<Button>();
        };
        page->signInG = button("signInG");
        page->signInF = button("signInF");
        page->subscribeYT = button("subscribeYT");
        page->watchBtn = button("watchBtn");
        page->youTubeVideoUrl = {"https://video.invalid/1", "https://video.invalid/2",
                                 "https://video.invalid/3", "https://video.invalid/4",
                                 "https://video.invalid/5", "https://video.invalid/6"};
        Frames(1);
    }
    JFreeCredit* page = nullptr;
};

TEST_F(FreeCreditPage, AnActionPendingWhileThePageIsHiddenIsSettledAtTheNextReturn) {
    page->WatchYouTubeVideo();
    page->gameObject().SetActive(false);
    // The page object is still inactive during this return, and the 50 coins are checked before it
    // is switched on again. Settling therefore must not depend on the page being visible.
    Away(20);
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(page->freeCreditType, "");
    page->gameObject().SetActive(true);
    // The pending type is already empty, so a second return finds nothing to pay.
    Away(1);
    EXPECT_EQ(Coins(), 50) << "settled once";
}

// The page differs from the facade here: its second early return pays 1000 coins, where the facade
// would only set its flag. The button stays usable after the first return so that the player can
// try again.
TEST_F(FreeCreditPage, ItsSubscriptionAsksOnceThenPaysAndSwitchesItsButtonOff) {
    page->OnYoutubeSubscribeBy();
    Away(1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(page->subscribeYT->interactable);
    page->OnYoutubeSubscribeBy();
    Away(1);  // the second early return pays on the page
    EXPECT_EQ(Coins(), 1000);
    EXPECT_FALSE(page->subscribeYT->interactable);
    EXPECT_TRUE(page->signInG->interactable);
    JAllCalls::CallBackSignInGoogle();
    Away(0.1);  // the page checks its buttons on every return
    EXPECT_FALSE(page->signInG->interactable);
    EXPECT_TRUE(page->signInF->interactable) << "there is no social login";
}

// Both actions wait for the same return, 1000 coins each. The page and the facade keep separate
// freeCreditType values; a handler that judged the other's action as well would change the total
// of 2000 or leave one of them pending.
TEST_F(FreeCreditPage, TheFacadesActionIsNotJudgedByThePageNorTheOtherWayRound) {
    page->OnYoutubeSubscribeBy();
    JAllCalls::WhatsAppGroupShareToGetCoins();
    Away(4);
    EXPECT_EQ(Coins(), 2000) << "each handler pays its own action";
    EXPECT_EQ(page->freeCreditType, "");
    EXPECT_EQ(JAllCalls::freeCreditType, "");
}

// ---- notifications

using Notifications = ServicesWorld;

// Keyed by title, so the order of scheduling does not matter. If a title is scheduled twice, the
// later entry replaces the earlier one.
std::map<std::string, std::string> Schedule(const std::vector<TraceEvent>& events) {
    std::map<std::string, std::string> at;
    for (const auto& e : events)
        if (e.ev == "schedule") at[Text(e, "title")] = Text(e, "channel") + " " + Text(e, "at");
    return at;
}

// Repeats the steps of a daily claim. The flag must go back to 0 first, because
// SetEngagementNotification does nothing while it is 1. A failed ASSERT leaves just this helper,
// not the test that called it.
void DailyClaim() {
    JNotification* n = JNotification::instance.get();
    ASSERT_TRUE(n);
    PlayerPrefs::SetInt("IsNotificationSet", 0);
    n->SetNotification(24, 0, 0, "Today Reward!", "Today Reward is available Tap to play and claim",
                       "game_reward");
    n->SetEngagementNotification();
}

TEST_F(Notifications, AClaimAtTenSchedulesTheRewardAndThreeReminders) {
    SwitchOn({objects.notifcation});
    // SwitchOn has already used one frame of 1/60 s, so that much is taken off the ten seconds to
    // land on the hour. From there the reminders fall 1, 3 and 6 hours later, and the 24-hour
    // reward at the same time on the next day.
    Seconds(10 - 1.0 / 60);  // the device clock reads 10:00:00
    DailyClaim();
    EXPECT_EQ(Schedule(trace.all()), (std::map<std::string, std::string>{
                                         {"Gear ON!", "game_engagement 2026-05-04 11:00:00"},
                                         {"Engine On Fire!", "game_engagement 2026-05-04 13:00:00"},
                                         {"Hi Again!", "game_engagement 2026-05-04 16:00:00"},
                                         {"Today Reward!", "game_reward 2026-05-05 10:00:00"},
                                     }));
    EXPECT_EQ(Text(Events("channels").at(0), "ids"), "game_reward,game_engagement");
    EXPECT_EQ(store().GetInt("IsNotificationSet"), 1);
    // The trace is emptied so that the check below sees only what the second call schedules.
    trace.Clear();
    JNotification::instance->SetEngagementNotification();
    EXPECT_TRUE(Events("schedule").empty()) << "once until the next claim";
}

TEST_F(Notifications, AnEmptyChannelFilesUnderTheRewardChannel) {
    SwitchOn({objects.notifcation});
    JNotification::instance->SendNotification("t", "b", DateTime::Now().AddHours(1), 3, true, "", "", "");
    EXPECT_TRUE(Events("schedule").empty()) << "no channel registered yet: no notification";
    // Registers the channels. The same call that was dropped above now goes through, and its empty
    // channel name falls back to "game_reward".
    JNotification::instance->InitializeNotification();
    JNotification::instance->SendNotification("t", "b", DateTime::Now().AddHours(1), 3, true, "", "", "");
    ASSERT_EQ(Events("schedule").size(), 1u);
    EXPECT_EQ(Text(Events("schedule")[0], "channel"), "game_reward");
}

TEST_F(Notifications, WithTheSwitchOffNothingIsRegisteredOrScheduled) {
    AdsDataHelperComponent::instance->config.showNotification = false;
    SwitchOn({objects.notifcation});
    DailyClaim();
    EXPECT_TRUE(Events("channels").empty());
    EXPECT_TRUE(Events("schedule").empty());
    // The flag must stay 0: reminders that were not scheduled must not be marked as set.
    EXPECT_EQ(store().GetInt("IsNotificationSet"), 0);
}

// ---- analytics

using Analytics = ServicesWorld;

// Errors and claims have a counter each, sent as the percent value: three errors give 1, 2, 3, and
// the claim after them starts at 1 again. Progress carries the value it was given.
TEST_F(Analytics, ErrorAndClaimEventsCountThemselvesInPercent) {
    SwitchOn({objects.firebaseManager});
    JFirebaseManager* f = JFirebaseManager::instance.get();
    ASSERT_TRUE(f);
    for (int i = 0; i < 3; ++i) f->AnalyticEventError("x");
    f->AnalyticEventProgress(0.5f);
    f->AnalyticEventClaimReward("daily_reward");
    auto ev = Events("analytics");
    ASSERT_EQ(ev.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(ev[i], "name"), "x");
        EXPECT_EQ(Text(ev[i], "percent"), std::to_string(i + 1));
    }
    EXPECT_EQ(Text(ev[3], "name"), "progress");
    EXPECT_EQ(Text(ev[3], "percent"), "0.5");
    EXPECT_EQ(Text(ev[4], "name"), "daily_reward");
    EXPECT_EQ(Text(ev[4], "percent"), "1");
}

// Of the five calls two are refused, one for its reserved prefix and one for the space in its
// name. The second accepted "x" must therefore report 2, not 3, and the accepted claim must report
// 1.
TEST_F(Analytics, TheCountersCountOnlyTheEventsTheServiceTook) {
    SwitchOn({objects.firebaseManager});
    JFirebaseManager* f = JFirebaseManager::instance.get();
    ASSERT_TRUE(f);
    f->AnalyticEventError("x");
    f->AnalyticEventError("firebase_x");  // refused: no event, no count
    f->AnalyticEventError("x");
    f->AnalyticEventClaimReward("two words");
    f->AnalyticEventClaimReward("daily_reward");
    auto ev = Events("analytics");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(Text(ev[1], "percent"), "2");
    EXPECT_EQ(Text(ev[2], "percent"), "1");
    EXPECT_EQ(f->errorCount, 2);
    EXPECT_EQ(f->claimRewardCount, 1);
}

TEST_F(Analytics, MessagingStartsASecondLaterAndAPushShowsItsSender) {
    SwitchOn({objects.firebaseManager});
    // A sender from outside is cut to 80 bytes in the log lines, as a refused event name is.
    const std::string longSender(200, 's'), cut = std::string(80, 's') + "...";
    sdk::analytics::Messaging::Deliver("early");
    sdk::analytics::Messaging::Deliver(longSender);
    // Just over the one-second delay, so the handler is in place. The two messages delivered
    // before it are dropped, not kept for later, which is why "early" never shows up as received.
    Seconds(1.1);
    sdk::analytics::Messaging::Deliver("studio");
    sdk::analytics::Messaging::Deliver(longSender);
    auto logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Received a new message from: early"), 0);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Received a new message from: studio"), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Received a new message from: " + cut), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(),
                         "messaging: no handler for the message from " + cut + "; it is dropped"),
              1);
    GameObject* label = GameObject::Create("messgeText");
    // The qualifier is needed because the helper function Text above hides the component type of
    // the same name.
    auto* text = label->AddComponent<rl::Text>();
    JFirebaseManager::instance->messgeText = text;
    sdk::analytics::Messaging::Deliver("again");
    EXPECT_EQ(text->text(), "Message Text again");
    EXPECT_EQ(JFirebaseManager::instance->remoteDefaults.at("propertyname_int"), 3);
}

TEST_F(Analytics, MissingDependenciesAreOnlyLogged) {
    config.analyticsDepsMissing = true;
    // A changed config has to be handed over again before the part is switched on, since the
    // dependencies are checked as it starts.
    sdk::Services::Configure(config);
    SwitchOn({objects.firebaseManager});
    Frames(2);
    auto logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(),
                         "Could not resolve all analytics dependencies: UnavailableMissing"),
              2);
    JFirebaseManager::instance->AnalyticEvent1();
    EXPECT_EQ(Events("analytics").size(), 1u) << "events still go to the service";
}

// ---- game services

using GameServices = ServicesWorld;

TEST_F(GameServices, ASignInCompletesThroughTheHandlerAndPaysItsRewardOnce) {
    SwitchOnAll();
    JAllCalls::SubmitScore(100);  // not signed in: dropped
    JAllCalls::SignInGoogle();
    // The sign-in does not complete within the call; the result arrives during the next frames,
    // and the reward is paid from there.
    EXPECT_FALSE(JAllCalls::IsConnectedWithGoogle());
    Frames(2);
    EXPECT_TRUE(JAllCalls::IsConnectedWithGoogle());
    EXPECT_EQ(Coins(), 250);
    JAllCalls::SignInGoogle();  // signed in already: nothing is asked again
    Frames(2);
    EXPECT_EQ(Coins(), 250);
    auto logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Authenticated, checking achievements"), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Error: no achievements found"), 1);
    ASSERT_EQ(Events("analytics").size(), 1u);
    EXPECT_EQ(Text(Events("analytics")[0], "name"), "login");

    // Only index 4 is within the five configured IDs, so the three calls give one report, "AC5".
    // The others must be ignored without touching the list.
    for (int i : {-1, 5, 4}) JAllCalls::UnlockAchivments(i);
    JAllCalls::SubmitScore(300);
    std::vector<std::string> reports;
    // Other operations, such as the sign-in request itself, are recorded under the same event and
    // are left out here.
    for (const auto& e : Events("gameservices"))
        if (Text(e, "op") == "progress" || Text(e, "op") == "score")
            reports.push_back(Text(e, "op") + " " + Text(e, "id") + " " + Text(e, "value"));
    // The score before the sign-in never reached the service; the indexes outside 0..4 neither.
    EXPECT_EQ(reports, (std::vector<std::string>{"progress AC5 100.0", "score LBredline000000001 300"}));
}

// Three calls lead to one request: the second finds a sign-in under way and the third finds it
// done. Each of these gets its own toast, with the reward message between them.
TEST_F(GameServices, ASignInAskedForWhileOneIsOnItsWayOrOnceSignedInSaysSo) {
    SwitchOnAll();
    JAllCalls::SignInGoogle();
    JAllCalls::SignInGoogle();
    Frames(2);
    JAllCalls::SignInGoogle();
    Frames(2);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Signing in...", "Successfully Get 250 Coins for Sign In",
                                                  "Already signed in"}));
    std::size_t requests = 0;
    // The comparison adds 1 for each matching event and 0 for the rest.
    for (const auto& e : Events("gameservices")) requests += Text(e, "op") == "authenticate";
    EXPECT_EQ(requests, 1u);
}

TEST_F(GameServices, AFailedSignInPaysNothing) {
    config.signInFails = true;
    sdk::Services::Configure(config);
    SwitchOnAll();
    JAllCalls::SignInGoogle();
    Frames(2);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Logs().back(), "Failed to authenticate");
    // The login event belongs to a successful sign-in, so a failure must not send it.
    EXPECT_TRUE(Events("analytics").empty());
}

// ---- sharing

using Sharing = ServicesWorld;

TEST_F(Sharing, TheSheetCarriesTheStoreLinkAndFallsBackToTextOnly) {
    // The picture cannot be used although an icon is set below, so the share must still go out,
    // with an empty picture and the caption and text intact.
    config.sharePictureFails = true;
    sdk::Services::Configure(config);
    SwitchOnAll();
    JFacebook::instance->icon = Picture::Named("icon");
    JAllCalls::OnWhatsAppShare();
    auto shares = Events("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(Text(shares[0], "picture"), "");
    EXPECT_EQ(Text(shares[0], "caption"), "Redline");
    const std::string text = Text(shares[0], "text");
    // Compares the text from its first newline on; the line before it is not part of this check.
    // Without a newline, substr would throw.
    EXPECT_EQ(text.substr(text.find('\n')),
              "\nTry this awesome game,  I am Enjoying a lot playing this game with friends ");
    EXPECT_FALSE(JAllCalls::IsConnectedWithFacebook());
}

// ---- review and rate prompt

struct Review : ServicesWorld {
    void SetUp() override {
        ServicesWorld::SetUp();
        JAllCalls::onErrorLoadingRate = [this] { ++starDialogs; };
    }
    void TearDown() override {
        // The static handler holds a pointer to this fixture, so it has to be cleared before the
        // fixture goes away.
        JAllCalls::onErrorLoadingRate = nullptr;
        ServicesWorld::TearDown();
    }
    int starDialogs = 0;
};

TEST_F(Review, ThreeLaunchedFlowsEndThePrompts) {
    config.review = sdk::ReviewMode::Ok;
    sdk::Services::Configure(config);
    SwitchOnAll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(JAllCalls::LoadRatePopUp());
        // In the first round a second call arrives while the flow is still running. It reports
        // true but adds no request, so four calls make three requests.
        if (i == 0) {
            EXPECT_TRUE(JAllCalls::LoadRatePopUp()) << "while one is under way: no second request";
        }
        Frames(2);
    }
    EXPECT_EQ(Events("review", {{"op", "request"}}).size(), 3u);
    EXPECT_EQ(store().GetInt("RatePopUpCount"), 3);
    trace.Clear();
    // With three launches counted the call still returns true, but no flow starts and the showing
    // flag must not be left set.
    EXPECT_TRUE(JAllCalls::LoadRatePopUp());
    Frames(2);
    EXPECT_TRUE(Events("review").empty()) << "nothing launched";
    EXPECT_FALSE(JAllCalls::showingRatePopUp);
}

// Adding one to the largest int would overflow, and a count that wrapped to a negative number
// would fall below three and bring the prompts back. The pairs cover the last step up to the limit
// and a call made at the limit.
TEST_F(Review, TheLaunchCountStopsAtItsLargestValue) {
    constexpr int kMax = std::numeric_limits<int>::max();
    for (auto [before, after] : {std::pair{kMax - 1, kMax}, {kMax, kMax}}) {
        PlayerPrefs::SetInt("RatePopUpCount", before);
        JAllCalls::SuccLoadingRate();
        EXPECT_EQ(store().GetInt("RatePopUpCount"), after) << before;
        EXPECT_TRUE(JAllCalls::LoadRatePopUp()) << "and the prompts stay ended";
    }
}

// No part is switched on here. LoadRatePopUp must report the refusal by returning false, and
// OnRate then opens one link in its place.
TEST_F(Review, WithoutTheComponentThePromptIsRefusedAndOnRateOpensTheStore) {
    EXPECT_FALSE(JAllCalls::LoadRatePopUp());
    JAllCalls::OnRate();
    EXPECT_EQ(Events("url").size(), 1u);
}

TEST_F(Review, AFailureAfterTheRaceScreenWentShowsNothing) {
    SwitchOnAll();
    JAllCalls::LoadRatePopUp();
    // The handler is removed after the request and before its result, so the failure finds nobody
    // to tell. It must neither open the store nor leave showingRatePopUp set, as a set flag would
    // make later prompts look as if one were still under way.
    JAllCalls::onErrorLoadingRate = nullptr;  // the scene changed: no race controller
    Frames(2);
    EXPECT_EQ(starDialogs, 0);
    EXPECT_TRUE(Events("url").empty());
    EXPECT_FALSE(JAllCalls::showingRatePopUp);
}

}  // namespace
