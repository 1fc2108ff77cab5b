/*
 * Ties the services to the engine's frame and holds their common state in the run context. Install
 * starts the services and registers two systems: Tick, which runs queued answers, then the
 * notification poll and the analytics tick, and a commit step for analytics. A service answers a
 * request by passing a callback to Later, which a following Tick runs. ParseServices turns the
 * settings text into a config for Configure to store, and Install leaves the stored config alone.
 */
#include "platform/sdk/services/services.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/services/analytics.h"
#include "platform/sdk/services/away_page.h"
#include "platform/sdk/services/clipboard.h"
#include "platform/sdk/services/game_services.h"
#include "platform/sdk/services/notifications.h"
#include "platform/sdk/services/toast.h"

namespace rl::sdk {
namespace {

struct State {
    ServicesConfig config;
    ServicesSetUp setUp;
    std::vector<std::function<void()>> later;
    Engine* engine = nullptr;
    int system = 0;
    int commit = 0;
};

State& S() {
    return Context::Current().Service<State>();
}

void Tick() {
    auto& s = S();
    // What an answer asks for in turn is answered in the next frame.
    auto due = std::move(s.later);
    // A moved-from vector has no promised content. Clearing it makes sure that Later, called from
    // a running answer, appends to an empty list.
    s.later.clear();
    for (auto& fn : due)
        if (fn) fn();
    // Polled after the answers, so a notification that one of them schedules for a time already
    // reached is delivered in the same frame.
    notifications::Manager::Get().Poll();
    analytics::Tick();
}

}  // namespace

std::optional<ServicesConfig> ParseServices(std::string_view text, std::string& error) {
    ServicesConfig c;
    if (text.empty()) return c;
    // Each pass cuts one item off the front; without a comma substr takes the rest and the loop
    // ends, so signin=fail,review=ok takes two passes. A trailing comma leaves an empty last item,
    // which is rejected as unknown, and a repeated setting takes its last value.
    for (bool more = true; more;) {
        const auto comma = text.find(',');
        more = comma != std::string_view::npos;
        const std::string_view item = text.substr(0, comma);
        if (more) text.remove_prefix(comma + 1);
        if (item == "analytics.deps=missing")
            c.analyticsDepsMissing = true;
        else if (item == "analytics.deps=available")
            c.analyticsDepsMissing = false;
        else if (item == "signin=fail")
            c.signInFails = true;
        else if (item == "signin=ok")
            c.signInFails = false;
        else if (item == "share.picture=fail")
            c.sharePictureFails = true;
        else if (item == "share.picture=ok")
            c.sharePictureFails = false;
        else if (item == "review=ok")
            c.review = ReviewMode::Ok;
        else if (item == "review=error")
            c.review = ReviewMode::Error;
        else if (item == "review=absent")
            c.review = ReviewMode::Absent;
        else {
            error = "unknown setting \"" + std::string(item) +
                    "\" (analytics.deps=missing|available, signin=fail|ok, share.picture=fail|ok, "
                    "review=ok|error|absent)";
            return std::nullopt;
        }
    }
    return c;
}

std::string FormatLocalTime(const DateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<DateTime> ParseLocalTime(std::string_view text) {
    const std::string s(text);
    int y, mo, d, h, mi, se;
    // Catches leftovers: 2024-05-01 09:30:00 fills six fields, but one more character after it
    // fills a seventh and the text is refused.
    char tail;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return std::nullopt;
    return DateTime::Make(y, mo, d, h, mi, se);
}

void Services::Configure(const ServicesConfig& config) {
    S().config = config;
}

const ServicesConfig& Services::Config() {
    return S().config;
}

namespace {

// A link no program on the desktop could open (no browser, no store client): the player is told,
// and finds the link on the clipboard.
void LinkNotOpened(const std::string& url, const std::string& /*why*/) {
    constexpr std::size_t kShown = 80;  // what a toast's line holds
    // Shortens the display only: a link of 100 bytes shows its first 80 and three dots, while the
    // clipboard is given the whole link.
    const std::string shown = url.size() > kShown ? url.substr(0, kShown) + "..." : url;
    Toast::Show(Clipboard::Set(url) ? "Cannot open the link here. Link copied: " + shown
                                    : "Cannot open the link here: " + shown,
                Toast::Length::Long);
}

}  // namespace

void Services::Install(Engine& engine, const ServicesSetUp& setUp) {
    auto& s = S();
    // The ids belong to the engine that gave them, so they are removed only from that one. Without
    // this, a second Install on the same engine would leave Tick registered twice.
    if (s.engine == &engine && s.system) engine.RemoveSystem(s.system);
    if (s.engine == &engine && s.commit) engine.RemoveSystem(s.commit);
    s.later.clear();
    s.setUp = setUp;
    Toast::Start(setUp.desktop);
    UrlOpener::SetFailureHandler(LinkNotOpened);
    analytics::Start(setUp.profileDir.string());
    games::Social::Start();
    AwayPage::Start();
    // Comes after analytics::Start because delivering overdue notifications logs analytics events
    // at once.
    notifications::Manager::Get().Start(setUp.desktop);
    s.engine = &engine;
    s.system = engine.AddSystem(Phase::BeforeWaits, Tick);
    // The analytics lines of the frame go to their file with the frame's writes.
    s.commit = engine.AddSystem(Phase::Commit, analytics::EndFrame);
}

const ServicesSetUp& Services::SetUp() {
    return S().setUp;
}

void Services::Later(std::function<void()> fn) {
    S().later.push_back(std::move(fn));
}

}  // namespace rl::sdk
