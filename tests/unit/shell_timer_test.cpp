/*
 * Runs a countdown component in a simulated world and checks what it stores, shows and reports.
 * Most cases put an end stamp in PlayerPrefs, build the countdown with Make, change its settings
 * and then let frames or seconds pass, so a refresh reads the stamp with those settings. The
 * results are read back from three places: the stored stamp, the label's text and the count of end
 * notifications. The two plain TESTs call the static formatting functions directly and need no
 * world.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/shell/SubTimer.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "tests/unit/shell_world.h"

using namespace rl;
using redline::SubTimer;

namespace {

// Counts the end notifications that reach the countdown's object.
struct Receiver : Component {
    // The method is registered under a string name, so the notification finds it by that text and
    // not by the C++ name Gain.
    Receiver() { Method("GainSomethingByTime", &Receiver::Gain); }
    void Gain() { ++gains; }
    int gains = 0;
};

// The three pointers refer to the latest countdown built by Make. A second Make in the same test
// replaces them but leaves the earlier object alive.
struct TimerTest : shelltest::ShellWorld {
    // A countdown on a fresh object with a label showing its remaining time, refreshed every 0.5 s.
    SubTimer* Make(const char* key = "NextReward") {
        GameObject* g = GameObject::Create("Timer");
        receiver = g->AddComponent<Receiver>();
        label = GameObject::Create("timeTextUI")->AddComponent<Text>();
        timer = g->AddComponent<SubTimer>();
        timer->prefString = key;
        timer->text = "Next in {0}";
        timer->keys = {"time"};
        timer->dicKeyType = "time";
        timer->emptyText = "READY";
        timer->useTextSystem = true;
        timer->updateDelay = 0.5f;
        timer->timeTextUI = label;
        timer->lastTime = Time::realtimeSinceStartup() - 1;  // refreshes in its first frame
        return timer;
    }
    static std::string StampIn(double seconds) { return FormatStamp(DateTime::Now().AddSeconds(seconds)); }
    // An unreadable or absent stamp gives -1e9, far outside any tolerance used here, so an
    // EXPECT_NEAR on it fails instead of passing by chance.
    static double Remaining(const char* key = "NextReward") {
        auto end = ParseStamp(PlayerPrefs::GetString(key));
        return end ? *end - DateTime::Now() : -1e9;
    }

    SubTimer* timer = nullptr;
    Receiver* receiver = nullptr;
    Text* label = nullptr;
};

TEST_F(TimerTest, AFirstLoadStartsAPeriodAndALaterLoadKeepsTheStoredEnd) {
    Make();
    Frames(1);
    EXPECT_NEAR(Remaining(), 30 * 60, 1.5) << "the default period";

    PlayerPrefs::SetString("Kept", StampIn(90));
    Make("Kept");
    // With five hours to go a restarted period would lie hours away, so about 90 seconds left
    // shows that the stored end was kept.
    timer->hoursToGo = 5;
    Frames(1);
    EXPECT_NEAR(Remaining("Kept"), 90, 1.5);
}

// From one day up only the whole days are shown: 3 days and 1 hour gives "3 Days". Below a day the
// hours are dropped, so 3:05:07 and 0:05:07 both read "05:07". Fractions are cut off, and 0.4 s
// reads "00:00".
TEST(SubTimerLabel, RemainingTimeShowsWholeDaysOrMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* label;
    };
    const double h = 3600, d = 24 * h;
    for (Case c : {Case{3 * d + h, "3 Days"},
                   {d + 2 * h, "1 Days"},
                   {23 * h + 59 * 60 + 59, "59:59"},
                   {3 * h + 5 * 60 + 7, "05:07"},
                   {5 * 60 + 7, "05:07"},
                   {0.4, "00:00"}})
        EXPECT_EQ(SubTimer::FormatRemaining(c.seconds), c.label) << c.seconds;
}

TEST_F(TimerTest, LabelsFollowTheFormatAndAPastEndIsReportedAtEveryRefresh) {
    PlayerPrefs::SetString("NextReward", StampIn(-60));
    Make();
    timer->useTextSystem = false;
    Frames(1);
    EXPECT_EQ(label->text(), "Next in READY");
    EXPECT_EQ(receiver->gains, 1) << "the first refresh reports the end";
    // At a refresh every 0.5 s, 1.1 s holds two more refreshes, which takes the count from 1 to 3.
    Seconds(1.1);
    EXPECT_EQ(receiver->gains, 3) << "and so does every later one until a new period starts";

    timer->StartNextTime();
    Seconds(0.5);
    EXPECT_EQ(receiver->gains, 3);
    EXPECT_EQ(label->text(), "Next in ") << "without the text system a running countdown shows nothing";
    timer->useTextSystem = true;
    Seconds(0.5);
    // About a second of the new 30 minutes has gone. The prefix accepts 29:50 to 29:59, so the
    // check does not hang on the exact frame.
    EXPECT_EQ(label->text().substr(0, 12), "Next in 29:5")
        << label->text() << ": under 30 minutes, hours not shown";
}

// The first refresh finds the end 5 s past, reports it and writes a new end 40 s ahead. Later
// refreshes find that end still in the future, so the count stays at 1. Nearly 2 s of the new
// period are gone when it is measured, hence the tolerance of 2.5.
TEST_F(TimerTest, ContinuingToTheNextPeriodReportsOnceAndFinishTimeEndsInASecond) {
    PlayerPrefs::SetString("NextReward", StampIn(-5));
    Make();
    timer->shouldContinuToNextTime = true;
    timer->minuteToGo = 0;
    timer->secondsToGo = 40;
    Seconds(2);
    EXPECT_EQ(receiver->gains, 1);
    EXPECT_NEAR(Remaining(), 40, 2.5) << "a new end one period ahead";

    timer->shouldContinuToNextTime = false;
    timer->FinishTime();
    Seconds(0.5);
    EXPECT_EQ(receiver->gains, 1) << "still a second to go";
    Seconds(1.0);
    EXPECT_EQ(receiver->gains, 2);
}

// The bad stamps include dates that look right but cannot exist: 31 February, and an hour of 25.
TEST_F(TimerTest, AnEndNoCultureReadsStartsANewPeriodInsteadOfBeingReached) {
    for (const char* bad : {"garbage", "", "31.02.2026 10:00:00", "12/23/2026 25:05:09"}) {
        // Clears the log events of the previous stamp, so that the count of one below belongs to
        // this stamp alone.
        trace.Clear();
        PlayerPrefs::SetString("NextReward", bad);
        Make();
        Frames(1);
        EXPECT_EQ(receiver->gains, 0) << bad << ": nothing is paid for a damaged stamp";
        EXPECT_EQ(label->text(), "Next in 30:00") << bad;
        EXPECT_NEAR(Remaining(), 30 * 60, 1.5) << bad << ": the period starts again, written";
        EXPECT_EQ(PlayerPrefs::GetString("NextRewardCulture"), "en-US") << bad;
        Seconds(1);
        EXPECT_EQ(Events("log").size(), 1u) << "logged once: " << bad;
        // Each pass uses the same key, so the old countdown has to go, with a frame to let it,
        // before the next stamp is stored.
        Component::Destroy(&timer->gameObject());
        Frames(1);
    }
}

TEST_F(TimerTest, AStampIsReadInTheCultureThatWroteItOrAnyOtherTheGameKnows) {
    // The device clock stands at 12/23/2026 7:05:09 PM; each stamp is an hour ahead.
    struct Case {
        const char* stamp;
        const char* writer;  // kept beside it; empty: none kept
    };
    const Case cases[] = {
        {"12/23/2026 8:05:09 PM", "en-US"},   {"23.12.2026 20:05:09", "de-DE"},
        {"23.12.2026 20:05:09", ""},  // no culture kept: the others are tried
        {"23/12/2026 20:05:09", "fr-FR"},     {"12/23/2026 20:05:09", "invariant"},
        {"01/12/2027 20:05:09", "invariant"},  // en-GB would read 1 December, long past: not this one
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetString("NextReward", c.stamp);
        if (*c.writer) PlayerPrefs::SetString("NextRewardCulture", c.writer);
        Make();
        // A period of 30 days leaves room for the January stamp, which is 20 days and 1 hour
        // ahead. With a shorter period that wait would be cut to the period's length.
        timer->hoursToGo = 24 * 30;
        Frames(1);
        EXPECT_EQ(receiver->gains, 0) << c.stamp;
        const bool january = std::string(c.stamp).starts_with("01/12");
        EXPECT_EQ(label->text(), january ? "Next in 20 Days" : "Next in 59:59") << c.stamp;
        EXPECT_EQ(PlayerPrefs::GetString("NextReward"), c.stamp) << "left as it was written";
        Component::Destroy(&timer->gameObject());
        // Resets the kept culture, so that the writer of one case is not used for the next, which
        // may set none.
        PlayerPrefs::SetString("NextRewardCulture", "");
        Frames(1);
    }
}

TEST_F(TimerTest, NoWaitIsLongerThanThePeriod) {
    // A clock set back a year: the stored end lies a year ahead.
    PlayerPrefs::SetString("NextReward", StampIn(366 * 86400.0));
    Make();
    timer->hoursToGo = 24;
    // The default minutes would add to the 24 hours, so they are zeroed to make the period exactly
    // one day.
    timer->minuteToGo = 0;
    Frames(1);
    EXPECT_NEAR(Remaining(), 24 * 3600, 1.5) << "brought back to one period from now, and written";
    EXPECT_EQ(label->text(), "Next in 1 Days") << "not 366";
    EXPECT_EQ(receiver->gains, 0);
    DateTime::MoveDeviceClock(24 * 3600);
    Seconds(1);
    EXPECT_EQ(receiver->gains, 1) << "reached a period later";
}

TEST_F(TimerTest, WithoutRefreshesOrWithoutItsFieldTheEndIsNeverReported) {
    PlayerPrefs::SetString("NextReward", StampIn(-60));
    Make();
    // A delay of 0 turns refreshing off: the end is already past, yet nothing is reported and the
    // label stays untouched.
    timer->updateDelay = 0;
    Seconds(2);
    EXPECT_EQ(receiver->gains, 0);
    EXPECT_EQ(label->text(), "");

    timer->updateDelay = 0.5f;
    timer->keys = {"coins"};  // no such source: the empty text fills it
    Seconds(1);
    EXPECT_EQ(receiver->gains, 0);
    EXPECT_EQ(label->text(), "Next in READY");
}

TEST(SubTimerFormat, PositionalFieldsBracesAndBrokenTexts) {
    EXPECT_EQ(SubTimer::Format("{1}-{0} {{x}}", {"a", "b"}), "b-a {x}");
    // A positive width pads on the left and a negative one on the right: "7" becomes three spaces
    // and 7 in width 4, and 7 and two spaces in width -3. The 00 pattern leaves a string argument
    // as it is.
    EXPECT_EQ(SubTimer::Format("{0,4}|{0,-3}|{0:00}", {"7"}), "   7|7  |7");
    // With one argument the only valid index is 0, so {1} fails just as an unclosed or stray brace
    // does, and the result is empty instead of partly filled text.
    for (const char* broken : {"{1}", "{", "}", "{x}", "{0"})
        EXPECT_FALSE(SubTimer::Format(broken, {"a"})) << broken;
}

}  // namespace
