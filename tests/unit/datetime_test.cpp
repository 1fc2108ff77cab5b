/*
 * Checks date stamps as text, as arithmetic and as the current time, for four named cultures and
 * the invariant one. Tables pair an input with the expected result, and an empty optional stands
 * for text that must be refused. The clock, culture and environment tests change state shared by
 * the whole process, so each puts back what it changed or resets it before it ends.
 */
#include "platform/core/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/core/time.h"

namespace rl {

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison. It
// therefore has to sit in the namespace of DateTime itself and not in the unnamed one below.
// Microseconds are included, as two values may differ only there.
void PrintTo(const DateTime& dt, std::ostream* os) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06d", dt.year, dt.month, dt.day, dt.hour,
                  dt.minute, dt.second, dt.microsecond);
    *os << buf;
}

namespace {

const Culture kUS{Culture::Id::EnUS}, kGB{Culture::Id::EnGB}, kFR{Culture::Id::FrFR}, kDE{Culture::Id::DeDE},
    kInvariant{};
const Culture kAllCultures[] = {kUS, kGB, kFR, kDE, kInvariant};

TEST(DateTimeTest, FormatsTheShortDateAndLongTimeOfEachCulture) {
    const DateTime evening{2026, 12, 23, 19, 5, 9, 999'999};  // fractions are cut, not rounded
    const DateTime pastMidnight{2026, 1, 2, 0, 5, 9};
    const DateTime noon{2026, 7, 4, 12, 0, 0};
    const DateTime earlyYear{5, 3, 1, 9, 0, 0};
    // The cases cover the turns of the 12-hour clock: hour 0 prints as 12 AM, hour 12 as 12 PM and
    // hour 19 as 7 PM. Year 5 shows that years are padded to four digits while US days and months
    // are not padded.
    const struct {
        Culture culture;
        DateTime dt;
        const char* text;
    } cases[] = {
        {kUS, evening, "12/23/2026 7:05:09 PM"},      {kUS, pastMidnight, "1/2/2026 12:05:09 AM"},
        {kUS, noon, "7/4/2026 12:00:00 PM"},          {kUS, earlyYear, "3/1/0005 9:00:00 AM"},
        {kGB, evening, "23/12/2026 19:05:09"},        {kGB, pastMidnight, "02/01/2026 00:05:09"},
        {kFR, noon, "04/07/2026 12:00:00"},           {kDE, evening, "23.12.2026 19:05:09"},
        {kDE, pastMidnight, "02.01.2026 00:05:09"},   {kInvariant, pastMidnight, "01/02/2026 00:05:09"},
        {kInvariant, evening, "12/23/2026 19:05:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatStamp(c.dt, c.culture), c.text) << c.culture.Name();
}

TEST(DateTimeTest, ParsesWhatEachCultureAccepts) {
    const DateTime evening{2026, 12, 23, 19, 5, 9};
    const DateTime jan2{2026, 1, 2};
    // The cultures differ in field order, separator and AM/PM. "12/23/2026" is a date in the US
    // but has month 23 in Britain, German dates need dots, and a PM mark is taken by the British
    // culture but not by the French. Two-digit years land in different centuries: 26 gives 2026
    // and 99 gives 1999. With a mark the hour must be 1 to 12, so 13:00 PM and 0:30 AM fail.
    const struct {
        Culture culture;
        const char* text;
        std::optional<DateTime> dt;
    } cases[] = {
        {kUS, "12/23/2026 7:05:09 PM", evening},
        {kUS, "  12/23/2026   7:05:09 pm \t", evening},
        {kUS, "12/23/2026 19:05:09", evening},
        {kUS, "1/2/2026 12:05:09 AM", DateTime{2026, 1, 2, 0, 5, 9}},
        {kUS, "1/2/2026 12:05 PM", DateTime{2026, 1, 2, 12, 5, 0}},
        {kUS, "01/02/2026", jan2},
        {kUS, "1/2/26", jan2},
        {kUS, "1/2/99", DateTime{1999, 1, 2}},
        {kUS, "2/29/2024", DateTime{2024, 2, 29}},
        {kUS, "2/29/2026", std::nullopt},
        {kUS, "2/30/2024", std::nullopt},
        {kUS, "13/1/2026", std::nullopt},
        {kUS, "1/2/2026 13:00 PM", std::nullopt},
        {kUS, "1/2/2026 0:30 AM", std::nullopt},
        {kGB, "23/12/2026 19:05:09", evening},
        {kGB, "23/12/2026 7:05:09 pm", evening},
        {kGB, "02/01/2026", jan2},
        {kGB, "12/23/2026", std::nullopt},
        {kFR, "23/12/2026 19:05:09", evening},
        {kFR, "23/12/2026 7:05:09 PM", std::nullopt},
        {kDE, "23.12.2026 19:05:09", evening},
        {kDE, "2.1.2026", jan2},
        {kDE, "23/12/2026", std::nullopt},
        {kDE, "31.04.2026", std::nullopt},
        {kInvariant, "12/23/2026 7:05:09 PM", evening},
        {kInvariant, "23/12/2026", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStamp(c.text, c.culture), c.dt) << c.culture.Name() << " " << c.text;
}

TEST(DateTimeTest, EveryCultureReadsIsoAndRejectsGarbage) {
    const DateTime evening{2026, 12, 23, 19, 5, 9};
    // These results must hold in every culture, so no row may depend on field order. The rows
    // starting with 1/2/2026 have a date that reads either way round, which leaves the tail as the
    // reason for refusal where slashes are accepted; the German culture already refuses the
    // slashes.
    const struct {
        const char* text;
        std::optional<DateTime> dt;
    } cases[] = {
        {"2026-12-23 19:05:09", evening},
        {"2026-12-23T19:05:09", evening},
        {" 2026-12-23 ", DateTime{2026, 12, 23}},
        {"2026-12-23 25:00:00", std::nullopt},
        {"2026-12-23 19:60", std::nullopt},
        {"2026-12-23 19:05:60", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"garbage", std::nullopt},
        {"12", std::nullopt},
        {"12/23", std::nullopt},
        {"12//2026", std::nullopt},
        {"-1/2/2026", std::nullopt},
        {"99999999999999999999/1/2026", std::nullopt},
        {"1/2/20266", std::nullopt},
        {"1/2/2026 7", std::nullopt},
        {"1/2/2026 7:", std::nullopt},
        {"1/2/2026 -7:05", std::nullopt},
        {"1/2/2026 7:05:09:10", std::nullopt},
        {"1/2/2026 7:05:09 XM", std::nullopt},
        {"1/2/2026 7:05:09 PM PM", std::nullopt},
        {"1/2/2026 7:05:09 PMx", std::nullopt},
        {"1/2/2026x", std::nullopt},
        {"1/2/2026\x01", std::nullopt},
    };
    for (Culture culture : kAllCultures)
        for (const auto& c : cases)
            EXPECT_EQ(ParseStamp(c.text, culture), c.dt) << culture.Name() << " '" << c.text << "'";
}

TEST(DateTimeTest, StampsRoundTripInEveryCulture) {
    // The latest second a four-digit year can hold, used both as a sample and as the upper limit
    // for the random ones.
    const DateTime last{9999, 12, 31, 23, 59, 59};
    std::vector<DateTime> samples = {{2026, 1, 1, 0, 0, 0}, {2026, 12, 31, 12, 0, 0}, {1, 1, 1}, last};
    // The fixed seed gives the same samples in each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> seconds(0, last.ToMicroseconds() / 1'000'000);
    // Drawn in whole seconds, because a stamp has no fraction and a sample with microseconds could
    // not come back equal.
    for (int i = 0; i < 500; ++i) samples.push_back(DateTime::FromMicroseconds(seconds(rng) * 1'000'000));
    for (Culture culture : kAllCultures)
        for (const DateTime& dt : samples)
            ASSERT_EQ(ParseStamp(FormatStamp(dt, culture), culture), dt) << FormatStamp(dt, culture);
}

TEST(DateTimeTest, ArithmeticCrossesDayMonthAndYearBoundaries) {
    const struct {
        DateTime from;
        double seconds;
        DateTime to;
    } cases[] = {
        {{2026, 12, 31, 23, 0, 0}, 3600, {2027, 1, 1, 0, 0, 0}},
        {{2024, 2, 28, 12, 0, 0}, 24 * 3600, {2024, 2, 29, 12, 0, 0}},
        {{2026, 2, 28, 12, 0, 0}, 24 * 3600, {2026, 3, 1, 12, 0, 0}},
        {{2026, 3, 1, 0, 0, 0}, -1, {2026, 2, 28, 23, 59, 59}},
        {{2026, 1, 1, 0, 0, 0}, 72 * 3600 + 0.4, {2026, 1, 4, 0, 0, 0, 400'000}},
        {{2000, 1, 1, 0, 0, 0}, 0, {2000, 1, 1, 0, 0, 0}},
    };
    // Each row is checked in both directions: adding the seconds reaches the second date, and
    // subtracting the dates returns the seconds. In the row with 72 hours and 0.4 s, three days
    // pass and 400,000 microseconds remain.
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.AddSeconds(c.seconds), c.to);
        EXPECT_DOUBLE_EQ(c.to - c.from, c.seconds);
        EXPECT_EQ(DateTime::FromMicroseconds(c.to.ToMicroseconds()), c.to);
        // The earlier date must compare as smaller exactly when the step is positive; for the zero
        // row both sides are false.
        EXPECT_EQ(c.seconds > 0, c.from < c.to);
    }
    EXPECT_EQ((DateTime{2026, 1, 1}.AddHours(8)), (DateTime{2026, 1, 1, 8, 0, 0}));
    EXPECT_EQ(DateTime::FromMicroseconds(0), DateTime{});
}

TEST(DateTimeTest, NowFollowsTheDeviceClockOrTheSystemClock) {
    // Now adds game time to the device clock, so leftover time from another test would shift the
    // result.
    Time::Reset();
    const DateTime start{2026, 12, 31, 23, 59, 59};
    DateTime::SetDeviceClock(start);
    EXPECT_EQ(DateTime::Now(), start);
    Time::BeginFrame(1.25);
    // 23:59:59 plus 1.25 s passes midnight and New Year and leaves a quarter of a second.
    EXPECT_EQ(DateTime::Now(), (DateTime{2027, 1, 1, 0, 0, 0, 250'000}));
    Time::Reset();

    DateTime::SetDeviceClock(std::nullopt);
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The C library counts years from 1900 and months from 0.
    DateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
    // The system clock moves on between the two readings, so up to two seconds of difference are
    // accepted.
    EXPECT_NEAR(DateTime::Now() - expected, 0, 2);
}

TEST(CultureTest, NamesMapToKnownCulturesOrInvariant) {
    // Case, the choice of dash or underscore, and a suffix after a dot or @ make no difference. A
    // bare "en" means the US, but a region without its own entry, such as en_AU, becomes invariant
    // and does not fall back to its language.
    const struct {
        const char* name;
        Culture culture;
    } cases[] = {
        {"en_US.UTF-8", kUS}, {"EN_us", kUS},        {"en", kUS},
        {"en-GB", kGB},       {"en_GB.utf8", kGB},   {"fr_FR.utf8", kFR},
        {"de_DE", kDE},       {"de_DE@euro", kDE},   {"de", kDE},
        {"C", kInvariant},    {"POSIX", kInvariant}, {"C.UTF-8", kInvariant},
        {"", kInvariant},     {"en_AU", kInvariant}, {"es_ES.UTF-8", kInvariant},
    };
    for (const auto& c : cases) EXPECT_EQ(Culture::FromName(c.name), c.culture) << c.name;
}

TEST(CultureTest, EnvironmentTakesTheFirstNonEmptyOfLcAllLcTimeLang) {
    const char* vars[] = {"LC_ALL", "LC_TIME", "LANG"};
    // Copied into strings, because a pointer from getenv may become invalid once setenv changes
    // the variable.
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars)
        saved.push_back(std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);

    const struct {
        const char* values[3];  // nullptr: unset
        Culture culture;
    } cases[] = {
        {{"de_DE.UTF-8", "fr_FR", "en_GB"}, kDE}, {{"", "fr_FR", "en_GB"}, kFR},
        {{nullptr, "", "en_GB.UTF-8"}, kGB},      {{nullptr, nullptr, nullptr}, kInvariant},
        {{"C", "de_DE", "de_DE"}, kInvariant},
    };
    // An unset and an empty variable are both passed over, but "C" is a value: it ends the search
    // with the invariant culture even though German follows.
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) c.values[i] ? setenv(vars[i], c.values[i], 1) : unsetenv(vars[i]);
        EXPECT_EQ(Culture::FromEnvironment(), c.culture);
    }
    // Variables that were unset before are removed again and not left empty.
    for (int i = 0; i < 3; ++i) saved[i] ? setenv(vars[i], saved[i]->c_str(), 1) : unsetenv(vars[i]);
}

TEST(CultureTest, StampsWithoutACultureUseTheCurrentOne) {
    const Culture before = Culture::Current();
    Culture::SetCurrent(kDE);
    EXPECT_EQ(FormatStamp(DateTime{2026, 12, 23, 19, 5, 9}), "23.12.2026 19:05:09");
    EXPECT_EQ(ParseStamp("23.12.2026 19:05:09"), (DateTime{2026, 12, 23, 19, 5, 9}));
    EXPECT_EQ(ParseStamp("12/23/2026 19:05:09"), std::nullopt);
    // The current culture is global; left German, it would change how later tests read and write
    // stamps.
    Culture::SetCurrent(before);
}

}  // namespace
}  // namespace rl
