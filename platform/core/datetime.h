#pragma once
// Local date-times as the device shows them: no time zone, written and read back as text in the
// device's culture (the profile's time stamps). A stamp is only readable under the culture that
// wrote it, as on the phone.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rl {

struct DateTime {
    int year = 1;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;
    int microsecond = 0;  // the clock carries it; text stamps keep whole seconds

    // Microseconds since 0001-01-01 00:00:00, and back (normalising out-of-range fields).
    std::int64_t ToMicroseconds() const;
    static DateTime FromMicroseconds(std::int64_t us);
    // nullopt unless every field is in range and the day exists in that month.
    static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0);

    DateTime AddSeconds(double seconds) const;
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    // Seconds from b to a, with fractions.
    friend double operator-(const DateTime& a, const DateTime& b);
    // Fields go from the most significant down, so the member-wise order is the time order.
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

    // The device's local date and time. With a device clock set (the runner's --clock), the
    // clock starts there and runs with the real time since start-up, so headless runs repeat.
    // Moved forward by MoveDeviceClock: plain arithmetic on the local date-time (no zone, no
    // daylight saving); the game and real clocks do not jump.
    static DateTime Now();
    static void SetDeviceClock(std::optional<DateTime> start);  // also drops earlier moves
    // Moves the local date-time forward by `seconds` (finite, not negative). False, and nothing
    // moves, when the date would pass the year 9999.
    static bool MoveDeviceClock(double seconds);
};

// The cultures whose date-and-time text the game knows; any other locale reads as invariant.
struct Culture {
    enum class Id { Invariant, EnUS, EnGB, FrFR, DeDE };
    Id id = Id::Invariant;

    // A POSIX locale or culture name: "en_US.UTF-8", "de_DE@euro", "fr-FR", "de".
    static Culture FromName(std::string_view locale);
    // LC_ALL, else LC_TIME, else LANG: the first one that is set and not empty.
    static Culture FromEnvironment();
    // The run's culture: the environment's unless set (a run context reads it once).
    static Culture Current();
    static void SetCurrent(Culture culture);

    std::string_view Name() const;  // "en-US", ..., "" for invariant
    friend bool operator==(Culture, Culture) = default;
};

// The culture's short date, one space, its long time: "12/23/2026 7:05:09 PM" (en-US),
// "23.12.2026 19:05:09" (de-DE).
std::string FormatStamp(const DateTime& dt, Culture culture);
std::string FormatStamp(const DateTime& dt);
// The culture's general parser: its date order and separator, an optional time (h:mm or h:mm:ss,
// 24-hour or with AM/PM where the culture has them; none means midnight), and ISO yyyy-MM-dd
// everywhere. Anything else, including dates that do not exist, gives nullopt.
std::optional<DateTime> ParseStamp(std::string_view text, Culture culture);
std::optional<DateTime> ParseStamp(std::string_view text);

}  // namespace rl
