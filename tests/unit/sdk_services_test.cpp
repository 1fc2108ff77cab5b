// The engagement services' stand-ins: settings, notifications kept across runs and delivered when
// due, analytics lines, messaging, game services kept locally, share and review answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/analytics.h"
#include "platform/sdk/services/away_page.h"
#include "platform/sdk/services/clipboard.h"
#include "platform/sdk/services/crash_reporter.h"
#include "platform/sdk/services/game_services.h"
#include "platform/sdk/services/notifications.h"
#include "platform/sdk/services/review.h"
#include "platform/sdk/services/services.h"
#include "platform/sdk/services/share.h"
#include "platform/sdk/services/toast.h"
#include "platform/sdk/services/video_site.h"
#include "platform/store/store.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
namespace sdk = rl::sdk;
using rl::DateTime;

// A missing key gives a marker text instead of a null pointer, so a comparison fails with a
// readable message. Numbers and booleans come back as text too, which is why tests compare with
// "0.5" or "true".
std::string Text(const rl::TraceEvent& e, const char* key) {
    const rl::TraceValue* v = e.Find(key);
    return v ? rl::TraceValueText(*v) : "<none>";
}

// The process id keeps test runs going on at the same time apart, and leftovers under the same
// name are removed first. The caller deletes the directory when it is done.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("redline-sdk-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A run on the test world's engine and profile; Start begins another run on the same profile.
struct SdkWorld : rl::test::WorldTest {
    // The clock starts at a fixed 10:00:00 on 4 May 2026, and the times expected in the tests
    // below are counted from it.
    SdkWorld() : WorldTest({.clock = DateTime::Make(2026, 5, 4, 10, 0, 0)}) { Start(); }
    // The configuration is set through a static call and not held by the fixture, so the defaults
    // are put back here for whichever test runs next.
    ~SdkWorld() override { sdk::Services::Configure({}); }
    // Installs the services again on the same engine and store. What was saved survives while the
    // state of the run begins anew, which is how the tests play a second launch within one
    // process.
    void Start(const fs::path& dir = {}) { sdk::Services::Install(engine, {.profileDir = dir}); }
};

TEST(ServicesSettings, ReadEachSettingAndRefuseAnythingElse) {
    std::string error;
    auto none = sdk::ParseServices("", error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->analyticsDepsMissing);
    EXPECT_FALSE(none->signInFails);
    EXPECT_FALSE(none->sharePictureFails);
    EXPECT_EQ(none->review, sdk::ReviewMode::Error) << "a desktop has no store";

    auto all =
        sdk::ParseServices("analytics.deps=missing,signin=fail,share.picture=fail,review=absent", error);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->analyticsDepsMissing);
    EXPECT_TRUE(all->signInFails);
    EXPECT_TRUE(all->sharePictureFails);
    EXPECT_EQ(all->review, sdk::ReviewMode::Absent);
    EXPECT_EQ(sdk::ParseServices("review=ok", error)->review, sdk::ReviewMode::Ok);

    // The refused forms are an unknown value, a key without a value, a comma at either end, a key
    // in the wrong case and a key that does not exist.
    for (const char* bad :
         {"review=maybe", "signin", "signin=fail,", ",review=ok", "Review=ok", "share=fail"}) {
        // Cleared for each case, so the message checked below cannot be left over from the case
        // before.
        error.clear();
        EXPECT_FALSE(sdk::ParseServices(bad, error)) << bad;
        EXPECT_NE(error.find("unknown setting"), std::string::npos) << bad;
    }
}

TEST(ServicesSettings, LocalTimeTextRoundTripsAndRefusesOtherForms) {
    auto t = DateTime::Make(2026, 2, 28, 23, 5, 9);
    EXPECT_EQ(sdk::FormatLocalTime(*t), "2026-02-28 23:05:09");
    EXPECT_EQ(sdk::ParseLocalTime("2026-02-28 23:05:09"), t);
    // Refused are a day that does not exist, a date without a time, text after the seconds and
    // another order of the parts.
    for (const char* bad :
         {"2026-02-30 10:00:00", "2026-02-28", "2026-02-28 23:05:09x", "28.02.2026 23:05:09"})
        EXPECT_FALSE(sdk::ParseLocalTime(bad)) << bad;
}

using Notifications = SdkWorld;

// Builds the body from the title, so a test can tell from the body alone which notification it
// sees.
sdk::notifications::Notification At(const char* title, const char* channel, DateTime t) {
    return {.title = title, .body = std::string(title) + " body", .group = channel, .deliveryTime = t};
}

TEST_F(Notifications, NothingIsMadeBeforeTheChannelsAreRegistered) {
    auto& m = sdk::notifications::Manager::Get();
    // With no channels registered in this run the manager hands out no notification. The same call
    // succeeds once Initialize has been given some.
    EXPECT_FALSE(m.CreateNotification());
    m.Initialize({{.id = "game_reward", .name = "Rewards"}, {.id = "game_engagement", .name = "Default"}});
    EXPECT_TRUE(m.CreateNotification());
    ASSERT_EQ(Events("channels").size(), 1u);
    EXPECT_EQ(Text(Events("channels")[0], "ids"), "game_reward,game_engagement");

    Start();  // the channels are kept, but each run registers them again before use
    EXPECT_FALSE(sdk::notifications::Manager::Get().CreateNotification());
    EXPECT_EQ(sdk::notifications::Manager::Get().Channels().size(), 2u);
}

// Follows two notifications: one falls due after a second of play, the other a day later, when the
// game is not running. Each must be delivered exactly once.
TEST_F(Notifications, DueOnesAreDeliveredWhileRunningAndTheRestAtTheNextStart) {
    auto& m = sdk::notifications::Manager::Get();
    m.Initialize({{.id = "game_reward"}});
    // The same moment as the fixture's clock, so the delivery times are offsets from the start of
    // the test.
    const DateTime now = *DateTime::Make(2026, 5, 4, 10, 0, 0);
    int delivered = 0;
    m.OnDelivered([&](const sdk::notifications::PendingNotification&) { ++delivered; });
    const int soon = m.ScheduleNotification(At("Soon", "game_reward", now.AddSeconds(1)));
    m.ScheduleNotification(At("Tomorrow", "game_reward", now.AddHours(24)));
    // Works for an id that is pending and reports false for one that was never given out.
    EXPECT_TRUE(m.SetReschedule(soon, true));
    EXPECT_FALSE(m.SetReschedule(999, true));

    // Still two events after the SetReschedule calls, so marking an entry does not schedule it a
    // second time.
    auto scheduled = Events("schedule");
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(Text(scheduled[0], "at"), "2026-05-04 10:00:01");
    EXPECT_EQ(Text(scheduled[1], "at"), "2026-05-05 10:00:00");
    EXPECT_EQ(Text(scheduled[1], "channel"), "game_reward");
    EXPECT_EQ(Text(scheduled[1], "body"), "Tomorrow body");

    Frames(50);  // 0.83 s: not yet
    EXPECT_TRUE(Events("notify").empty());
    // Brings the total to 70 frames, about 1.17 s at the 60 frames a second assumed above, which
    // is past the one-second mark.
    Frames(20);
    ASSERT_EQ(Events("notify").size(), 1u);
    EXPECT_EQ(Text(Events("notify")[0], "title"), "Soon");
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(m.Pending().size(), 1u);

    // The next start, two days later: the kept one fell due while the game was not running.
    DateTime::SetDeviceClock(now.AddHours(48));
    // Cleared before the start, so the notify event counted next can only come from the start
    // itself.
    trace.Clear();
    Start();
    ASSERT_EQ(Events("notify").size(), 1u);
    EXPECT_EQ(Text(Events("notify")[0], "title"), "Tomorrow");
    EXPECT_TRUE(sdk::notifications::Manager::Get().Pending().empty());
    // The trace is not cleared this time. A count that stays at one shows that the delivered entry
    // also left the saved list.
    Start();
    EXPECT_EQ(Events("notify").size(), 1u) << "delivered once";
}

TEST_F(Notifications, AKeptEntryThatIsDamagedStartsAfreshWithoutLosingTheRest) {
    // The array is cut off before its closing bracket, so none of it can be read and the pending
    // list starts empty. The channels below are valid JSON with one entry lacking an id, and only
    // that entry is dropped.
    store().SetString("sdk.notifications.pending", "[{\"id\":1,\"title\":\"x\",\"at\":\"never\"}, 7");
    store().SetString("sdk.notifications.channels", "[{\"id\":\"game_reward\"},{\"name\":\"no id\"}]");
    Start();
    EXPECT_TRUE(sdk::notifications::Manager::Get().Pending().empty());
    EXPECT_EQ(sdk::notifications::Manager::Get().Channels().size(), 1u);
    // Here the list is well formed and one entry has an unreadable time, so the other must
    // survive. Its date lies after the test's clock, which keeps it pending instead of being
    // delivered at the start.
    store().SetString(
        "sdk.notifications.pending",
        "[{\"id\":3,\"title\":\"kept\",\"at\":\"2026-06-01 08:00:00\"},{\"id\":4,\"at\":\"bad\"}]");
    Start();
    ASSERT_EQ(sdk::notifications::Manager::Get().Pending().size(), 1u);
    EXPECT_EQ(sdk::notifications::Manager::Get().Pending()[0].notification.title, "kept");
}

using Toasts = SdkWorld;

TEST_F(Toasts, HeadlessToastsAreOnlyTraced) {
    sdk::Toast::Show("Already Rewarded for sharing");
    ASSERT_EQ(Events("toast").size(), 1u);
    EXPECT_EQ(Text(Events("toast")[0], "msg"), "Already Rewarded for sharing");
    // The fixture starts the services without the desktop option, so no canvas is built for the
    // toast.
    EXPECT_FALSE(rl::GameObject::FindAny("toastCanvas"));
}

TEST_F(Toasts, OnScreenToastsQueueAndEachStaysTwoSeconds) {
    // Installs once more with the desktop option, which is what makes toasts appear as objects on
    // screen.
    sdk::Services::Install(engine, {.desktop = true});
    sdk::Toast::Show("one");
    sdk::Toast::Show("two");
    rl::GameObject* panel = rl::GameObject::FindAny("toastPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeSelf());
    // Collects the texts the toast object was given, in order. A queued toast is missing from the
    // list until its turn comes.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& e : trace.all())
            if (e.ev == "text" && Text(e, "obj") == "toastText") out.push_back(Text(e, "text"));
        return out;
    };
    EXPECT_EQ(texts(), std::vector<std::string>{"one"});
    // At 60 frames a second, 110 frames are 1.83 s, so the first toast is still up. Twelve more
    // make 2.03 s and bring the second, and 125 more outlast that one and hide the panel.
    Frames(110);
    EXPECT_EQ(texts(), std::vector<std::string>{"one"});
    Frames(12);
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two"}));
    Frames(125);
    EXPECT_FALSE(panel->activeSelf());
}

using Analytics = SdkWorld;

TEST_F(Analytics, EventsAreTracedFlatAndAppendedAsLines) {
    const fs::path dir = TempDir("analytics");
    // Starts again with a profile directory, which is where the lines file is written.
    Start(dir);
    sdk::analytics::Analytics::LogEvent(sdk::analytics::Analytics::kEventLogin);
    sdk::analytics::Analytics::LogEvent("progress", "percent", 0.5);
    // The event's own name already uses the key "name", so the parameter of that name is traced as
    // "param_name".
    sdk::analytics::Analytics::LogEvent("x", {{"percent", std::int64_t{2}}, {"name", std::string("hidden")}});
    auto ev = Events("analytics");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(Text(ev[0], "name"), "login");
    EXPECT_EQ(Text(ev[1], "percent"), "0.5");
    EXPECT_EQ(Text(ev[2], "percent"), "2");
    EXPECT_EQ(Text(ev[2], "param_name"), "hidden") << "a parameter never hides the event's name";

    Frames(1);  // the frame's lines are written at its end
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    // Each line is parsed on its own as a complete JSON value, so an event broken over two lines
    // would fail here.
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["at"], "2026-05-04 10:00:00");
    EXPECT_EQ(lines[1]["name"], "progress");
    EXPECT_EQ(lines[1]["percent"], 0.5);
    EXPECT_EQ(lines[2]["percent"], 2);

    Start(dir);  // a later run appends
    sdk::analytics::Analytics::LogEvent("level_up", "level", std::int64_t{4});
    Frames(1);
    in = std::ifstream(dir / "analytics.jsonl");
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    // Three lines from the first run and one from the second. A file opened afresh at the start
    // would hold only one.
    EXPECT_EQ(n, 4);
    fs::remove_all(dir);
}

TEST_F(Analytics, NamesTheServiceRefusesAreDroppedWithALogLine) {
    for (const std::string& bad :
         std::vector<std::string>{"", "9lives", "two words", "firebase_x", "a-b", std::string(41, 'a')})
        sdk::analytics::Analytics::LogEvent(bad);
    // 39 letters and an underscore make 40 characters, the longest name accepted, while the 41
    // letters above are one too many. It also shows that an underscore may end a name.
    sdk::analytics::Analytics::LogEvent(std::string(39, 'a') + "_");
    ASSERT_EQ(Events("analytics").size(), 1u);
    // One line for each of the six refused names, and none for the accepted one.
    EXPECT_EQ(Events("log").size(), 6u);
}

// Each refusal must name its own reason, a reserved prefix or a bad form, and quote the name in a
// way that keeps the log line short and in one piece.
TEST_F(Analytics, ARefusedNameIsQuotedAtMost80BytesWithItsOwnReason) {
    struct Case {
        std::string name, said;
    };
    // Of the 100 letters the message quotes 80 and then shows dots after the closing quote. The
    // line break is written as \x0a, so a name cannot split the log line.
    const std::vector<Case> cases = {
        {"firebase_x", "the event name \"firebase_x\" begins with \"firebase_\", a prefix the service keeps"},
        {"ga_session", "begins with \"ga_\""},
        {"two words", "\"two words\" is not valid (1 to 40 letters"},
        {std::string(100, 'b'), "\"" + std::string(80, 'b') + "\"... is not valid"},
        {"bad\nline", "\"bad\\x0aline\" is not valid"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(sdk::analytics::Analytics::LogEvent(c.name));
        const auto logs = Events("log");
        ASSERT_FALSE(logs.empty());
        // The log grows over the cases, so only its last line belongs to the current one.
        EXPECT_NE(Text(logs.back(), "msg").find(c.said), std::string::npos) << Text(logs.back(), "msg");
    }
    EXPECT_TRUE(Events("analytics").empty());
}

TEST_F(Analytics, EveryEventWaitsInTheOutboxWithTheStreamsFields) {
    rl::Store* store = &this->store();
    Start();
    namespace a = sdk::analytics;
    const std::string player = store->GetString(a::EventStream::kPlayerKey);
    // The id is already in the store once the services have started, before any event is logged.
    EXPECT_EQ(player.size(), 32u) << "a random id of the installation";
    a::Analytics::LogEvent("race_start", {{"level", std::int64_t{3}}, {"os", std::string("mine")}});
    // Consent is written into an event when it is logged. The first event therefore keeps
    // "unknown" although the player accepts before the outbox is read.
    a::EventStream::SetConsent(a::Consent::Accepted);
    a::Analytics::LogEvent("share", {{"kind", std::string("text")}, {"ok", true}});
    ASSERT_EQ(store->Outbox().size(), 2u);
    const auto first = nlohmann::json::parse(store->Outbox()[0].body);
    const auto second = nlohmann::json::parse(store->Outbox()[1].body);
    EXPECT_EQ(first["session"].get<std::string>().size(), 16u);
    EXPECT_EQ(first["seq"], 1);
    EXPECT_EQ(second["seq"], 2);
    // An event's id is its session and its number joined by a dash, which keeps ids apart within a
    // session and between sessions.
    EXPECT_EQ(second["id"], first["session"].get<std::string>() + "-2");
    // The device's clock (10:00 local, here at the machine's zone) in UTC with milliseconds.
    EXPECT_EQ(first["at"].get<std::string>().size(), 24u);
    // Only the length and the closing Z are checked, because the hour in UTC depends on the zone
    // of the machine running the test.
    EXPECT_EQ(first["at"].get<std::string>().back(), 'Z');
    EXPECT_EQ(first["name"], "race_start");
    EXPECT_EQ(first["level"], 3);
    EXPECT_EQ(first["param_os"], "mine") << "a parameter never hides the stream's own fields";
    EXPECT_EQ(first["consent"], "unknown");
    EXPECT_EQ(second["consent"], "accepted");
    EXPECT_EQ(second["ok"], true);
    EXPECT_EQ(second["player"], player);
    EXPECT_TRUE(first.contains("app") && first.contains("os"));
    Start();  // the next run: a new session, the same player
    a::Analytics::LogEvent("session_start");
    // Index 2, because the two events of the earlier run still wait in the same outbox. The
    // numbering starts again at 1 with the new session.
    const auto third = nlohmann::json::parse(store->Outbox()[2].body);
    EXPECT_NE(third["session"], first["session"]);
    EXPECT_EQ(third["seq"], 1);
    EXPECT_EQ(third["player"], player);
}

// Logs 25 events more than the outbox keeps, then checks which ones remain and how often the log
// mentions it.
TEST_F(Analytics, TheOutboxKeepsTheNewestTenThousandAndSaysOnceThatItDrops) {
    rl::Store* store = &this->store();
    Start();
    namespace a = sdk::analytics;
    for (std::size_t i = 0; i < a::EventStream::kKeep + 25; ++i) a::Analytics::LogEvent("progress");
    EXPECT_EQ(store->Outbox().size(), a::EventStream::kKeep);
    // Numbers start at 1 and the first 25 events were dropped, so the oldest one left is number
    // 26.
    EXPECT_EQ(nlohmann::json::parse(store->Outbox().front().body)["seq"], 26);
    // Counts the log lines about dropping: 25 events were lost, but the message may appear only
    // once.
    int said = 0;
    for (const auto& l : Events("log"))
        said += Text(l, "msg").find("the oldest are dropped") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(Analytics, TheDependencyCheckAnswersNextFrameAsConfigured) {
    std::vector<sdk::analytics::DependencyStatus> got;
    sdk::analytics::App::CheckAndFixDependenciesAsync([&](auto s) { got.push_back(s); });
    EXPECT_TRUE(got.empty());
    // Lets the first check answer before the configuration changes, so each answer belongs to its
    // own setting.
    Frames(1);
    sdk::ServicesConfig missing;
    missing.analyticsDepsMissing = true;
    sdk::Services::Configure(missing);
    sdk::analytics::App::CheckAndFixDependenciesAsync([&](auto s) { got.push_back(s); });
    Frames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], sdk::analytics::DependencyStatus::Available);
    EXPECT_EQ(sdk::analytics::NameOf(got[1]), "UnavailableMissing");
}

TEST_F(Analytics, MessagesReachEveryHandlerAndATokenFollowsRegistration) {
    std::vector<std::string> from, tokens;
    // Registering returns a number, which is what Remove takes to drop this handler and leave the
    // other in place.
    const int a =
        sdk::analytics::Messaging::MessageReceived([&](const auto& m) { from.push_back("a:" + m.from); });
    sdk::analytics::Messaging::MessageReceived([&](const auto& m) { from.push_back("b:" + m.from); });
    sdk::analytics::Messaging::TokenReceived([&](const std::string& t) { tokens.push_back(t); });
    // Messages reach the handlers within the call, in the order of registration, so no frame is
    // needed before the list is checked. The token, by contrast, arrives with the next frame.
    sdk::analytics::Messaging::Deliver("studio");
    sdk::analytics::Messaging::Remove(a);
    sdk::analytics::Messaging::Deliver("again");
    EXPECT_EQ(from, (std::vector<std::string>{"a:studio", "b:studio", "b:again"}));
    EXPECT_TRUE(tokens.empty());
    Frames(1);
    EXPECT_EQ(tokens.size(), 1u);

    Start();  // a new run forgets the handlers
    sdk::analytics::Messaging::Deliver("late");
    // Still the three entries from before, so neither handler of the earlier run was called.
    EXPECT_EQ(from.size(), 3u);
}

TEST_F(Analytics, TheCrashReporterWritesAReportOnAFatalSignalAndLogsItOnceAtTheNextStart) {
    const fs::path dir = TempDir("crash");
    // The crash happens in a child process, because the signal kills whichever process raises it.
    // The report file in the shared directory is what the parent reads afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sdk::CrashReporter::Start(dir);
        std::raise(SIGABRT);
        // Reached only if the signal did not end the child. It leaves at once without running the
        // rest of the tests a second time, and the check for a signal below then fails.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child's end makes sure that the report is complete before it is opened.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process still dies of its signal";
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::ifstream in(dir / sdk::CrashReporter::kReportName);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "signal 6 (SIGABRT)");
    EXPECT_EQ(second, "backtrace:");
    in.close();

    Start(dir);
    // Cleared after the start, so the line found next was logged by the DefaultInstance call and
    // not by the start.
    trace.Clear();
    sdk::analytics::App::DefaultInstance();
    ASSERT_FALSE(Events("log").empty());
    EXPECT_EQ(Text(Events("log")[0], "msg"), "crash reporter: the last run died on signal 6 (SIGABRT)");
    EXPECT_FALSE(fs::exists(dir / sdk::CrashReporter::kReportName));
    // The report is gone under its first name, yet one file with the "crash-report-" prefix
    // remains. It is set aside rather than deleted, and the next start finds nothing new to
    // report.
    int kept = 0;
    for (auto& f : fs::directory_iterator(dir))
        kept += f.path().filename().string().starts_with("crash-report-");
    EXPECT_EQ(kept, 1);
    trace.Clear();
    Start(dir);
    sdk::analytics::App::DefaultInstance();
    EXPECT_TRUE(Events("log").empty()) << "reported once";
    fs::remove_all(dir);
}

using GameServices = SdkWorld;

TEST_F(GameServices, SignInAnswersNextFrameAndReportsNeedASignedInPlayer) {
    // Begins as true, so the false seen later must have come from the callback.
    bool reported = true;
    sdk::games::Social::ReportScore(500, "LB", [&](bool ok) { reported = ok; });
    Frames(1);
    EXPECT_FALSE(reported);
    // An empty optional stands for "no answer yet", which a plain bool could not tell apart from a
    // refusal.
    std::optional<bool> signedIn;
    sdk::games::Social::Authenticate([&](bool ok) { signedIn = ok; });
    EXPECT_FALSE(signedIn);
    Frames(1);
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(*signedIn);
    EXPECT_TRUE(sdk::games::Social::Authenticated());

    // An empty callback is accepted here and in the calls below, where the result is read from the
    // records instead.
    sdk::games::Social::ReportScore(500, "LB", {});
    sdk::games::Social::ReportScore(300, "LB", {});  // not the best: kept as it was
    sdk::games::Social::ReportProgress("AC1", 100, {});
    sdk::games::Social::ReportProgress("AC1", 50, {});  // progress never goes back
    ASSERT_EQ(sdk::games::Social::BestScores().size(), 1u);
    EXPECT_EQ(sdk::games::Social::BestScores()[0].second, 500);
    ASSERT_EQ(sdk::games::Social::Achievements().size(), 1u);
    EXPECT_TRUE(sdk::games::Social::Achievements()[0].completed());
    auto scores = Events("gameservices");
    // At least the dropped score and the sign-in must be in the trace before the first two entries
    // are read by index.
    ASSERT_GE(scores.size(), 2u);
    EXPECT_EQ(Text(scores[0], "op"), "score");
    EXPECT_EQ(Text(scores[0], "value"), "null") << "dropped before sign-in";
    EXPECT_EQ(Text(scores[1], "op"), "authenticate");
    EXPECT_EQ(Text(scores[1], "value"), "true");

    Start();  // a new run: signed out, the records kept
    // Sign-in lasts for one run only, while the best scores are read back from what was saved.
    EXPECT_FALSE(sdk::games::Social::Authenticated());
    EXPECT_EQ(sdk::games::Social::BestScores().size(), 1u);
}

TEST_F(GameServices, AFailingSignInLeavesThePlayerOutAndNoScreenOpens) {
    sdk::ServicesConfig fail;
    fail.signInFails = true;
    sdk::Services::Configure(fail);
    std::optional<bool> signedIn;
    sdk::games::Social::Authenticate([&](bool ok) { signedIn = ok; });
    Frames(1);
    ASSERT_TRUE(signedIn);
    EXPECT_FALSE(*signedIn);
    // Asking for a screen while signed out does nothing, so there is no page to find afterwards.
    sdk::games::Social::ShowAchievementsUI();
    EXPECT_FALSE(rl::GameObject::FindAny("achievementsPage"));
}

TEST_F(GameServices, TheScreensArePagesClosedByTheirControl) {
    sdk::games::Social::Authenticate({});
    Frames(1);
    std::optional<std::size_t> loaded;
    sdk::games::Social::LoadAchievements([&](const auto& list) { loaded = list.size(); });
    Frames(1);
    // The list is loaded before anything is reported, so the callback must run with an empty list
    // and not be skipped.
    EXPECT_EQ(loaded, 0u);
    sdk::games::Social::ReportScore(1234, "LB", {});
    sdk::games::Social::ShowLeaderboardUI();
    rl::GameObject* page = rl::GameObject::FindAny("leaderboardPage");
    ASSERT_TRUE(page);
    bool row = false;
    // The row holds the rank, the player and the score in one text, spaces included, so a change
    // to its layout has to be made here too.
    for (const auto& e : trace.all()) row |= e.ev == "text" && Text(e, "text") == "1.  You   1234";
    EXPECT_TRUE(row);
    sdk::games::Social::ShowAchievementsUI();  // one page at a time
    // The replaced page is looked for only after a frame has passed. The control is then searched
    // by name, when the achievements page is the one left open.
    Frames(1);
    EXPECT_FALSE(rl::GameObject::FindAny("leaderboardPage"));
    ASSERT_TRUE(rl::GameObject::FindAny("achievementsPage"));
    rl::GameObject* close = rl::GameObject::FindAny("ClosePage");
    ASSERT_TRUE(close);
    engine.input().push_back({.kind = rl::InputEvent::Kind::Click, .target = rl::Ref<rl::GameObject>(close)});
    Frames(2);
    EXPECT_FALSE(rl::GameObject::FindAny("achievementsPage"));
}

TEST_F(GameServices, ASilentSignInNeedsAPlayerWhoSignedInBefore) {
    std::optional<bool> silent;
    sdk::games::Social::AuthenticateSilently([&](bool ok) { silent = ok; });
    EXPECT_EQ(silent, false) << "nobody to sign in: answered at once";
    EXPECT_TRUE(Events("gameservices").empty()) << "and nothing asked";
    sdk::games::Social::Authenticate({});
    Frames(1);
    // The working sign-in comes first and the failing one second. Both rounds rely on the player
    // remembered from the sign-in above, which a new run does not forget.
    for (bool fails : {false, true}) {
        sdk::ServicesConfig config;
        config.signInFails = fails;
        sdk::Services::Configure(config);
        Start();  // the next launch: signed out, the player remembered
        // Removes the events of earlier rounds, so the single event counted below is the silent
        // attempt.
        trace.Clear();
        silent.reset();
        sdk::games::Social::AuthenticateSilently([&](bool ok) { silent = ok; });
        Frames(1);
        EXPECT_EQ(silent, !fails);
        EXPECT_EQ(sdk::games::Social::Authenticated(), !fails);
        ASSERT_EQ(Events("gameservices").size(), 1u);
        EXPECT_EQ(Text(Events("gameservices")[0], "id"), "silent");
    }
}

TEST_F(GameServices, TheAchievementsScreenListsTheDescribedOnesWithTheirState) {
    // Gives ids their titles and sets the order of the rows. An id that is not described, like
    // OTHER, comes after them and is shown by its id.
    sdk::games::Social::Describe({{"AC1", "First"}, {"AC2", "Second"}, {"AC3", "Third"}});
    sdk::games::Social::Authenticate({});
    Frames(1);
    sdk::games::Social::ReportProgress("AC2", 100, {});
    sdk::games::Social::ReportProgress("AC3", 40, {});
    sdk::games::Social::ReportProgress("OTHER", 100, {});
    sdk::games::Social::ShowAchievementsUI();
    std::vector<std::string> rows;
    for (const auto& e : Events("text"))
        if (Text(e, "obj").rfind("servicesRow", 0) == 0) rows.push_back(Text(e, "text"));
    // Without progress a row reads "locked", part of the way it shows the percentage, and at 100
    // it reads "unlocked".
    EXPECT_EQ(rows, (std::vector<std::string>{"First   locked", "Second   unlocked", "Third   40%",
                                              "OTHER   unlocked"}));
}

// ---- another app over the game

using AwayPages = SdkWorld;

// Only queues the click, so the caller has to run a frame before it takes effect. A missing object
// fails the test but ends just this helper, not the test that called it.
void Press(rl::Engine& engine, const char* name) {
    rl::GameObject* g = rl::GameObject::FindAny(name);
    ASSERT_TRUE(g) << name;
    engine.input().push_back({.kind = rl::InputEvent::Kind::Click, .target = rl::Ref<rl::GameObject>(g)});
}

// The share sheet and the video card take the game away while they show (it loses the focus and
// its clock holds) and give it back when they close, by their own control or by any return of the
// focus; a second one replaces the first without a return in between.
TEST_F(AwayPages, ThePagesTakeTheGameAwayUntilTheyCloseOrTheFocusReturns) {
    // Writes the focus changes as a string, with a minus for each loss and a plus for each return,
    // so their order can be compared at once.
    auto focus = [&] {
        std::string out;
        for (const auto& e : Events("focus")) out += Text(e, "on") == "true" ? "+" : "-";
        return out;
    };
    // Share returns something that tests true on failure, so false means the sheet was opened.
    EXPECT_FALSE(sdk::NativeShare::Share({.caption = "Redline", .text = "the link"}));
    Frames(1);
    EXPECT_EQ(sdk::AwayPage::Showing(), "shareSheet");
    EXPECT_FALSE(engine.hasFocus());
    const double held = rl::Time::time();
    Frames(30);
    EXPECT_EQ(rl::Time::time(), held) << "the game's clock holds while it is away";
    // Copying leaves the sheet open, which is why it still has to be closed by its own control
    // below.
    Press(engine, "CopyShareText");
    Frames(1);
    EXPECT_EQ(Text(Events("log").back(), "msg"), "share: the text is on the clipboard");
    EXPECT_EQ(sdk::Clipboard::Text(), "the link");
    Press(engine, "CloseShareSheet");
    Frames(2);
    EXPECT_EQ(sdk::AwayPage::Showing(), "");
    EXPECT_TRUE(engine.hasFocus());
    // The clock runs on from the moment it was held once the focus is back.
    EXPECT_GT(rl::Time::time(), held);

    sdk::VideoSite::Show({.url = "https://video.invalid/1", .title = "A VIDEO", .hint = "watch"});
    sdk::NativeShare::Share({.caption = "Redline", .text = "the link"});  // replaces the card
    Frames(2);
    EXPECT_EQ(sdk::AwayPage::Showing(), "shareSheet");
    EXPECT_FALSE(rl::GameObject::FindAny("videoSite"));
    // The focus returns without either page's control being pressed, and that alone must close the
    // sheet.
    engine.input().push_back({.kind = rl::InputEvent::Kind::Focus, .on = true});  // back from elsewhere
    Frames(2);
    EXPECT_EQ(sdk::AwayPage::Showing(), "");
    EXPECT_FALSE(rl::GameObject::FindAny("shareSheet"));
    EXPECT_FALSE(engine.screenTaken());
    // Two losses and two returns for three pages. The sheet that replaced the video card took over
    // while the game was already away, so it adds no change of its own.
    EXPECT_EQ(focus(), "-+-+");
}

using ShareAndReview = SdkWorld;

TEST_F(ShareAndReview, AShareWithAPictureFailsOnlyWhenSetToAndTheTextAloneStillOpens) {
    auto icon = rl::Picture::Named("icon");
    EXPECT_FALSE(sdk::NativeShare::Share({.caption = "Redline", .text = "t", .picture = icon}));
    sdk::ServicesConfig fail;
    fail.sharePictureFails = true;
    // Set between two equal calls, so the first share with a picture succeeds and the second
    // fails. A share of text alone passes under the same setting.
    sdk::Services::Configure(fail);
    EXPECT_TRUE(sdk::NativeShare::Share({.caption = "Redline", .text = "t", .picture = icon}));
    EXPECT_FALSE(sdk::NativeShare::Share({.caption = "Redline", .text = "t"}));
    auto shares = Events("share");
    // Three calls were accepted or refused after one another, and only the two that opened a sheet
    // are traced. The second entry is therefore the share without a picture.
    ASSERT_EQ(shares.size(), 2u) << "the failed sheet never opened";
    EXPECT_EQ(Text(shares[0], "picture"), "icon");
    EXPECT_EQ(Text(shares[1], "picture"), "");
    EXPECT_EQ(Text(shares[1], "caption"), "Redline");
}

TEST_F(ShareAndReview, TheReviewAnswersAsConfiguredOneFrameLater) {
    struct Case {
        sdk::ReviewMode mode;
        bool ok;
        const char* error;
    };
    // The successful mode has to stay first, because the checks after the loop read the first two
    // events and expect a request that succeeded.
    for (const Case& c : {Case{sdk::ReviewMode::Ok, true, "NoError"},
                          Case{sdk::ReviewMode::Error, false, "ErrorRequestingFlow"},
                          Case{sdk::ReviewMode::Absent, false, "PlayStoreNotFound"}}) {
        sdk::ServicesConfig config;
        config.review = c.mode;
        sdk::Services::Configure(config);
        sdk::review::ReviewManager client;
        // Declared anew for each mode and left empty, so an answer from the previous round cannot
        // pass for this one.
        std::optional<sdk::review::ReviewErrorCode> answer;
        std::optional<sdk::review::ReviewInfo> info;
        client.RequestReviewFlow([&](auto i, auto code) {
            info = i;
            answer = code;
        });
        EXPECT_FALSE(answer);
        Frames(1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(sdk::review::NameOf(*answer), c.error);
        EXPECT_EQ(info.has_value(), c.ok);
        // Launching needs the information a successful request hands over, so this part runs for
        // the Ok mode alone. Its answer, too, is read a frame later.
        if (info) {
            std::optional<sdk::review::ReviewErrorCode> launched;
            client.LaunchReviewFlow(*info, [&](auto code) { launched = code; });
            Frames(1);
            EXPECT_EQ(launched, sdk::review::ReviewErrorCode::NoError);
        }
    }
    auto requests = Events("review");
    ASSERT_GE(requests.size(), 2u);
    // Making the manager is traced as well, ahead of the request it is used for.
    EXPECT_EQ(Text(requests[0], "op"), "create");
    EXPECT_EQ(Text(requests[1], "op"), "request");
    EXPECT_EQ(Text(requests[1], "ok"), "true");
}

}  // namespace
