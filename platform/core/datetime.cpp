/*
 * Converts calendar date-times to microseconds since the start of year 1 and back, reads the
 * device clock, and writes and parses stamps in a culture's order. Arithmetic goes through the
 * microsecond count, so carries over days, months and years come from one pair of conversions. The
 * clock, its shift and the culture live in the run context. Parsing trims the text, reads a date
 * and an optional time, and leaves the final range check to DateTime::Make.
 */
#include "platform/core/datetime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/context.h"
#include "platform/core/time.h"

namespace rl {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// The zero of the microsecond count: midnight on 1 January of year 1 converts to 0.
constexpr std::chrono::sys_days kEpoch{std::chrono::year{1} / 1 / 1};

// The device's clock and culture, as the run context keeps them.
struct DeviceState {
    // When set, this is the time at real clock 0, and LocalNow adds the real seconds since then.
    // When empty, the system's local time is used.
    std::optional<DateTime> clock;
    std::int64_t moved = 0;  // microseconds added by MoveDeviceClock
    Culture culture = Culture::FromEnvironment();
};

DeviceState& Device() {
    return Context::Current().Service<DeviceState>();
}

// How a culture writes a date-time; the long time of every culture here shows seconds.
struct Pattern {
    char dateSeparator;
    bool dayFirst;
    bool twelveHour;   // h:mm:ss tt when formatting
    bool designators;  // AM/PM accepted when parsing
    bool padDate;      // dd/MM rather than d/M
};

Pattern PatternOf(Culture c) {
    switch (c.id) {
        case Culture::Id::EnUS:
            // 9 March 2024 at 17:05 is written 3/9/2024 5:05:00 PM.
            return {'/', false, true, true, false};
        case Culture::Id::EnGB:
            return {'/', true, false, true, true};
        case Culture::Id::FrFR:
            return {'/', true, false, false, true};
        case Culture::Id::DeDE:
            return {'.', true, false, false, true};
        case Culture::Id::Invariant:
            break;
    }
    // The invariant culture writes the same moment as 03/09/2024 17:05:00, yet accepts AM and PM
    // when parsing.
    return {'/', false, false, true, true};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Integer division truncates toward zero, so one is taken off when there is a remainder and
    // the signs differ: FloorDiv(-1, 10) is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A left-to-right reader over the text of a stamp.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool AtEnd() const { return i_ == s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
    bool Eat(char c) {
        // Peek also gives '\0' at the end, so the AtEnd test keeps Eat('\0') from stepping past
        // the text.
        if (Peek() != c || AtEnd()) return false;
        ++i_;
        return true;
    }
    bool SkipSpaces() {
        std::size_t start = i_;
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
        return i_ > start;
    }
    // Up to maxDigits decimal digits; digits receives how many were read (0: none).
    int Number(int maxDigits, int& digits) {
        int value = 0;
        // Stops at the limit or at the first other character: "123" with a limit of 2 gives 12 and
        // leaves the 3 unread. The callers' limits of 2 and 4 keep the value far from overflow.
        for (digits = 0; digits < maxDigits && std::isdigit(static_cast<unsigned char>(Peek())); ++digits)
            value = value * 10 + (s_[i_++] - '0');
        return value;
    }
    std::string_view Rest() const { return s_.substr(i_); }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads "y?m?d" in the culture's order, or year first (ISO) when the first number has 3-4 digits.
bool ParseDate(Cursor& c, const Pattern& p, int& y, int& m, int& d, bool& yearFirst) {
    int n1 = 0, n2 = 0, n3 = 0, digits1 = 0, digits2 = 0, digits3 = 0;
    n1 = c.Number(4, digits1);
    if (digits1 == 0) return false;
    // A day or month has at most two digits here, so three or more mean a year.
    yearFirst = digits1 >= 3;
    char sep = c.Peek();
    // A dash is accepted only after a leading year: 2024-03-09 is read in every culture,
    // 09-03-2024 in none.
    if (sep != p.dateSeparator && !(yearFirst && sep == '-')) return false;
    c.Eat(sep);
    n2 = c.Number(2, digits2);
    // The second separator must match the first, so 2024-03/09 fails.
    if (digits2 == 0 || !c.Eat(sep)) return false;
    n3 = c.Number(yearFirst ? 2 : 4, digits3);
    if (digits3 == 0) return false;
    if (yearFirst) {
        y = n1, m = n2, d = n3;
        return true;
    }
    y = n3;
    // The digits typed decide, not the value: 49 becomes 2049 and 50 becomes 1950, while 0049
    // stays year 49.
    if (digits3 <= 2) y += y <= 49 ? 2000 : 1900;  // two-digit years fall in 1950-2049
    m = p.dayFirst ? n2 : n1;
    d = p.dayFirst ? n1 : n2;
    return true;
}

// Reads "h:mm[:ss][ AM|PM]" up to the end of the text.
bool ParseTime(Cursor& c, const Pattern& p, int& h, int& mi, int& s) {
    int digits = 0;
    h = c.Number(2, digits);
    if (digits == 0 || !c.Eat(':')) return false;
    mi = c.Number(2, digits);
    if (digits == 0) return false;
    // Seconds may be left out, and s then keeps the caller's value; a colon with no digits after
    // it is an error.
    if (c.Eat(':')) {
        s = c.Number(2, digits);
        if (digits == 0) return false;
    }
    c.SkipSpaces();
    if (c.AtEnd()) return true;
    bool am = EqualsIgnoreCase(c.Rest(), "AM"), pm = EqualsIgnoreCase(c.Rest(), "PM");
    // Whatever follows the time must be exactly AM or PM, in a culture that accepts them and with
    // an hour of 1 to 12, so 17:05 PM is refused.
    if (!p.designators || !(am || pm) || h < 1 || h > 12) return false;
    // 12 wraps to 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and 5 PM gives 17.
    h = h % 12 + (pm ? 12 : 0);
    return true;
}

std::string_view Trim(std::string_view s) {
    // The cast matters because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

Culture& CurrentCulture() {
    return Device().culture;
}

}  // namespace

std::int64_t DateTime::ToMicroseconds() const {
    using namespace std::chrono;
    // For a day past the month's end, sys_days counts on into the next month.
    auto ymd = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)};
    std::int64_t days = (sys_days{ymd} - kEpoch).count();
    std::int64_t seconds = (std::int64_t{hour} * 60 + minute) * 60 + second;
    // The end of year 9999 is about 3.2e17 microseconds, well inside 64 bits.
    return days * kMicrosPerDay + seconds * kMicrosPerSecond + microsecond;
}

DateTime DateTime::FromMicroseconds(std::int64_t us) {
    // Flooring keeps the rest of the day from going negative: -1 becomes day -1 with
    // 23:59:59.999999, the last microsecond before the epoch.
    std::int64_t days = FloorDiv(us, kMicrosPerDay);
    std::int64_t rest = us - days * kMicrosPerDay;
    std::chrono::year_month_day ymd{kEpoch + std::chrono::days{days}};
    std::int64_t secs = rest / kMicrosPerSecond;
    return DateTime{static_cast<int>(ymd.year()),
                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())),
                    static_cast<int>(secs / 3600),
                    static_cast<int>(secs / 60 % 60),
                    static_cast<int>(secs % 60),
                    static_cast<int>(rest % kMicrosPerSecond)};
}

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute, int second) {
    // Ranges are checked before the casts to unsigned below, so a negative month or day never
    // reaches them.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    auto ymd = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)};
    // Catches days the month lacks, such as 31 April, or 29 February outside a leap year.
    if (!ymd.ok()) return std::nullopt;
    return DateTime{year, month, day, hour, minute, second, 0};
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounding to the nearest microsecond hides binary fractions: 0.1 seconds adds exactly 100000.
    return FromMicroseconds(ToMicroseconds() + std::llround(seconds * kMicrosPerSecond));
}

double operator-(const DateTime& a, const DateTime& b) {
    // The subtraction is done on integers, so a small gap between two late dates keeps its
    // microseconds; only the result becomes a double.
    return static_cast<double>(a.ToMicroseconds() - b.ToMicroseconds()) / kMicrosPerSecond;
}

namespace {
DateTime LocalNow() {
    if (const auto& clock = Device().clock) return clock->AddSeconds(Time::realtimeSinceStartup());
    using namespace std::chrono;
    std::int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Floored so that the microseconds left over below stay within 0 to 999999, also for times
    // before 1970.
    std::time_t t = static_cast<std::time_t>(FloorDiv(us, kMicrosPerSecond));
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    std::min(local.tm_sec, 59),  // a leap second shows as :59
                    static_cast<int>(us - static_cast<std::int64_t>(t) * kMicrosPerSecond)};
}
}  // namespace

DateTime DateTime::Now() {
    const std::int64_t moved = Device().moved;
    if (moved == 0) return LocalNow();
    // The shift applies on top of either clock, the one that was set or the system's.
    return FromMicroseconds(LocalNow().ToMicroseconds() + moved);
}

void DateTime::SetDeviceClock(std::optional<DateTime> start) {
    DeviceState& d = Device();
    d.clock = start;
    // Setting or clearing the clock also drops any earlier moves.
    d.moved = 0;
}

bool DateTime::MoveDeviceClock(double seconds) {
    // NaN, infinities and negative amounts are refused, so a move cannot turn the clock back.
    if (!std::isfinite(seconds) || seconds < 0) return false;
    static const std::int64_t kLast = DateTime{9999, 12, 31, 23, 59, 59, 999'999}.ToMicroseconds();
    // Now already includes earlier moves, so their sum cannot pass the end of year 9999 either.
    // Comparing as doubles before llround keeps a huge amount from overflowing the conversion.
    const double room = static_cast<double>(kLast - Now().ToMicroseconds());
    if (seconds * kMicrosPerSecond > room) return false;
    Device().moved += std::llround(seconds * kMicrosPerSecond);
    return true;
}

Culture Culture::FromName(std::string_view locale) {
    // Drops the encoding and modifier: de_DE.UTF-8 becomes de_DE, which the loop below turns into
    // de_de.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string name;
    for (char ch : locale)
        name += ch == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A bare language reads as the culture that the language's own name stands for.
    static constexpr std::pair<std::string_view, Id> kNames[] = {
        {"en_us", Id::EnUS}, {"en", Id::EnUS},    {"en_gb", Id::EnGB}, {"fr_fr", Id::FrFR},
        {"fr", Id::FrFR},    {"de_de", Id::DeDE}, {"de", Id::DeDE},
    };
    for (const auto& [n, id] : kNames)
        if (n == name) return Culture{id};
    // An unknown name is not an error; it gives the default-constructed culture.
    return Culture{};
}

Culture Culture::FromEnvironment() {
    // The first variable that is not empty decides, even if its name is unknown: with LC_ALL=C, a
    // LANG of fr_FR is not looked at.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return FromName(value);
    }
    return Culture{};
}

Culture Culture::Current() {
    return CurrentCulture();
}
void Culture::SetCurrent(Culture culture) {
    CurrentCulture() = culture;
}

std::string_view Culture::Name() const {
    switch (id) {
        case Id::EnUS:
            return "en-US";
        case Id::EnGB:
            return "en-GB";
        case Id::FrFR:
            return "fr-FR";
        case Id::DeDE:
            return "de-DE";
        case Id::Invariant:
            break;
    }
    return "";
}

std::string FormatStamp(const DateTime& dt, Culture culture) {
    Pattern p = PatternOf(culture);
    int first = p.dayFirst ? dt.day : dt.month, second = p.dayFirst ? dt.month : dt.day;
    char buf[64];
    if (p.twelveHour) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int h = dt.hour % 12 == 0 ? 12 : dt.hour % 12;
        std::snprintf(buf, sizeof buf,
                      p.padDate ? "%02d%c%02d%c%04d %d:%02d:%02d %s" : "%d%c%d%c%04d %d:%02d:%02d %s", first,
                      p.dateSeparator, second, p.dateSeparator, dt.year, h, dt.minute, dt.second,
                      dt.hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(buf, sizeof buf,
                      p.padDate ? "%02d%c%02d%c%04d %02d:%02d:%02d" : "%d%c%d%c%04d %02d:%02d:%02d", first,
                      p.dateSeparator, second, p.dateSeparator, dt.year, dt.hour, dt.minute, dt.second);
    }
    return buf;
}

std::string FormatStamp(const DateTime& dt) {
    return FormatStamp(dt, Culture::Current());
}

std::optional<DateTime> ParseStamp(std::string_view text, Culture culture) {
    Pattern p = PatternOf(culture);
    Cursor c(Trim(text));
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    bool yearFirst = false;
    if (!ParseDate(c, p, y, m, d, yearFirst)) return std::nullopt;
    if (!c.AtEnd()) {
        // A 'T' may join date and time only when the year came first: 2024-03-09T17:05 parses,
        // 03/09/2024T17:05 does not. A date alone means midnight.
        bool separated = c.SkipSpaces() || (yearFirst && c.Eat('T'));
        if (!separated || !ParseTime(c, p, h, mi, s)) return std::nullopt;
    }
    // The readers check only the form, so a stamp like 2024-13-40 gets this far and is turned into
    // nullopt here.
    return DateTime::Make(y, m, d, h, mi, s);
}

std::optional<DateTime> ParseStamp(std::string_view text) {
    return ParseStamp(text, Culture::Current());
}

}  // namespace rl
