/*
 * Counts down to an end time kept as text in the store, so the wait goes on while the game is
 * closed. At intervals of real time the labels are refreshed: each key is turned into a value by
 * its entry in lootWords, and the values are put into a format text. The countdown is one of those
 * entries, so a passed end is noticed, and "GainSomethingByTime" sent, only when a refresh
 * evaluates it. For that, keys has to contain dicKeyType. An unreadable or too distant end is
 * replaced by a fresh period.
 */
#include "game/shell/SubTimer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/text_mesh.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace redline {

using rl::PlayerPrefs;

SubTimer::SubTimer() {
    Method("StartNextTime", &SubTimer::StartNextTime);
    Method("FinishTime", &SubTimer::FinishTime);
}

// Only the presence of the key is checked here; whether its text is a usable date is settled in
// SecondsLeft.
void SubTimer::Start() {
    // An existing end is left alone, so a countdown goes on across launches.
    if (!PlayerPrefs::HasKey(prefString)) StartNextTime();
    if (!initialized) {
        lootWords[dicKeyType] = [this] { return RemainingText(); };
        initialized = true;
    }
}

// Real time keeps the labels running while the game time stands still. The next refresh is counted
// from the actual one: with a delay of 1, a refresh at 10.3 makes the next due at 11.3. A delay of
// 0 or less turns refreshing off.
void SubTimer::Update() {
    if (updateDelay <= 0) return;
    const double now = rl::Time::realtimeSinceStartup();
    if (now < lastTime + updateDelay) return;
    lastTime = now;
    RefreshLabels();
}

// For example, 1 hour, 30 minutes and 15 seconds give 3600 + 1800 + 15 = 5415.
double SubTimer::PeriodSeconds() const {
    return hoursToGo * 3600.0 + minuteToGo * 60.0 + secondsToGo;
}

namespace {

constexpr const char* kInvariant = "invariant";
constexpr rl::Culture::Id kCultures[] = {rl::Culture::Id::Invariant, rl::Culture::Id::EnUS,
                                         rl::Culture::Id::EnGB, rl::Culture::Id::FrFR, rl::Culture::Id::DeDE};

std::string NameOf(rl::Culture c) {
    return c.id == rl::Culture::Id::Invariant ? kInvariant : std::string(c.Name());
}

}  // namespace

// The stamp and the culture that formatted it belong together: day and month change places between
// en-US and en-GB, so a stamp read under the wrong one can yield another date.
void SubTimer::WriteEnd(double secondsFromNow) {
    const rl::Culture culture = rl::Culture::Current();
    PlayerPrefs::SetString(prefString,
                           rl::FormatStamp(rl::DateTime::Now().AddSeconds(secondsFromNow), culture));
    PlayerPrefs::SetString(CultureKey(), NameOf(culture));
}

// Seconds until the stored end, zero or negative once it has passed. It may also write: both
// repairs below store a new end and return a full period, so a damaged stamp does not count as a
// finished wait.
double SubTimer::SecondsLeft() {
    const std::string stamp = PlayerPrefs::GetString(prefString);
    // The culture that wrote it first, then the device's, then every other one the game knows.
    std::vector<rl::Culture> order;
    if (PlayerPrefs::HasKey(CultureKey()))
        order.push_back(rl::Culture::FromName(PlayerPrefs::GetString(CultureKey())));
    order.push_back(rl::Culture::Current());
    for (rl::Culture::Id id : kCultures) order.push_back(rl::Culture{id});
    std::optional<rl::DateTime> end;
    // The first culture that can read the stamp wins, so the order decides ambiguous dates.
    // Repeats in the list only cost another attempt.
    for (rl::Culture c : order)
        if ((end = rl::ParseStamp(stamp, c))) break;
    const rl::DateTime now = rl::DateTime::Now();
    if (!end) {
        rl::Debug::LogWarning("SubTimer: the end time under \"" + prefString + "\" (\"" + stamp +
                              "\") is no date; a new period starts");
        StartNextTime();
        return PeriodSeconds();
    }
    const double left = *end - now;
    if (left > PeriodSeconds()) {
        // A clock set back, or a stamp read a year out: the wait is one period at most.
        rl::Debug::LogWarning(
            "SubTimer: the end time under \"" + prefString + "\" (\"" + stamp +
            "\") is further off than one period; it is brought back to one period from now");
        StartNextTime();
        return PeriodSeconds();
    }
    return left;
}

void SubTimer::StartNextTime() {
    WriteEnd(PeriodSeconds());
}

// Moves the end to one second from now, so finishing early still goes through the ordinary expiry
// in RemainingText.
void SubTimer::FinishTime() {
    WriteEnd(1);
}

void SubTimer::RefreshLabels() {
    // Values follow the order of keys, so {0} in the text is the first key. A key without a usable
    // entry gets emptyText.
    std::vector<std::string> args;
    args.reserve(keys.size());
    for (const std::string& key : keys) {
        auto it = lootWords.find(key);
        args.push_back(it != lootWords.end() && it->second ? it->second() : emptyText);
    }
    std::optional<std::string> label = Format(text, args);
    if (!label) {
        // Once per text, not at every refresh.
        if (badFormat_ != text)
            rl::Debug::LogWarning("SubTimer: the format text \"" + text + "\" does not fit " +
                                  std::to_string(args.size()) + " fields");
        badFormat_ = text;
        // The labels keep their last text when the format does not fit.
        return;
    }
    for (auto& t : timeText)
        if (rl::TextMesh* mesh = t.get()) mesh->text = *label;
    for (auto& t : timeTextMesh)
        if (rl::Text* ui = t.get()) ui->SetText(*label);
    if (rl::Text* t = timeTextGui.get()) t->SetText(*label);
    if (rl::Text* t = timeTextUI.get()) t->SetText(*label);
}

std::string SubTimer::RemainingText() {
    const double remaining = SecondsLeft();
    if (remaining <= 0) {
        // The new period is stored before the message goes out, so an end written by a receiver is
        // not overwritten. It counts from now: after three missed periods there is still one
        // message.
        if (shouldContinuToNextTime) StartNextTime();
        gameObject().SendMessage("GainSomethingByTime");
        return emptyText;
    }
    // Checked after the expiry, so a timer without text still finishes.
    if (!useTextSystem) return "";
    return FormatRemaining(remaining);
}

// 200000 seconds give "2 Days" and 125.9 give "02:05". Rounding down means that the last fraction
// of a second shows "00:00" before the end has passed.
std::string SubTimer::FormatRemaining(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(seconds));
    const std::int64_t days = whole / 86400;
    if (days >= 1) return std::to_string(days) + " Days";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(whole / 60 % 60),
                  static_cast<int>(whole % 60));
    return buf;
}

// Fills numbered fields: "{0} left" with "02:05" gives "02:05 left". Doubled braces stand for
// single ones; a lone brace, a malformed field or an index without an argument gives nullopt.
std::optional<std::string> SubTimer::Format(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}; text arguments ignore the format part.
        const std::size_t close = format.find('}', i);
        if (close == std::string::npos) return std::nullopt;
        const std::string field = format.substr(i + 1, close - i - 1);
        std::size_t pos = 0;
        while (pos < field.size() && field[pos] >= '0' && field[pos] <= '9') ++pos;
        // At least one digit is needed, and the limit of six keeps std::stoul from throwing on
        // overflow.
        if (pos == 0 || pos > 6) return std::nullopt;
        const std::size_t index = std::stoul(field.substr(0, pos));
        if (index >= args.size()) return std::nullopt;
        std::string value = args[index];
        if (pos < field.size() && field[pos] == ',') {
            std::size_t end = pos + 1;
            const bool left = end < field.size() && field[end] == '-';
            if (left) ++end;
            std::size_t digits = end;
            while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9') ++digits;
            if (digits == end || digits - end > 4) return std::nullopt;
            const std::size_t width = std::stoul(field.substr(end, digits - end));
            // "{0,8}" puts three spaces before "02:05" and "{0,-8}" puts them after it. A longer
            // value is never cut.
            if (value.size() < width)
                value = left ? value + std::string(width - value.size(), ' ')
                             : std::string(width - value.size(), ' ') + value;
            pos = digits;
        }
        if (pos < field.size() && field[pos] != ':') return std::nullopt;
        out += value;
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    return out;
}

}  // namespace redline
