/*
 * Keeps channels and pending notifications in memory, stores both as JSON in PlayerPrefs, and
 * hands a notification over when its time comes. Start must run first: it wipes the in-memory
 * state, reads the lists back and passes on what is already due. After that ScheduleNotification
 * adds entries, and Poll moves due ones out of pending_ to Deliver, which traces, logs and, on a
 * desktop, shows them. nextDue_ caches the earliest delivery time in pending_, so an idle Poll
 * need not walk the list.
 */
#include "platform/sdk/services/notifications.h"
#include "platform/sdk/services/analytics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/desktop_notifier.h"
#include "platform/sdk/services/services.h"
#include "platform/store/store.h"

namespace rl::sdk::notifications {
namespace {

using nlohmann::json;

constexpr const char* kChannelsKey = "sdk.notifications.channels";
constexpr const char* kPendingKey = "sdk.notifications.pending";
constexpr const char* kNextIdKey = "sdk.notifications.nextId";

// A damaged entry reads as empty (and says so); the package starts again from nothing.
json ReadArray(const char* key) {
    const std::string text = PlayerPrefs::GetString(key);
    if (text.empty()) return json::array();
    // With exceptions switched off, text that is not JSON comes back as a discarded value, which
    // is not an array. Broken text and valid JSON of another kind, such as {}, therefore share the
    // warning below.
    json j = json::parse(text, nullptr, false);
    if (j.is_array()) return j;
    Debug::LogWarning(std::string("notifications: the kept entry ") + key + " is damaged; starting afresh");
    return json::array();
}

std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Manager& Manager::Get() {
    return Context::Current().Service<Manager>();
}

void Manager::Start(bool desktop) {
    initialized_ = false;
    desktop_ = desktop;
    delivered_.clear();
    expired_.clear();
    channels_.clear();
    pending_.clear();
    nextDue_.reset();
    for (const json& c : ReadArray(kChannelsKey))
        if (c.is_object() && !Str(c, "id").empty())
            channels_.push_back(
                {.id = Str(c, "id"), .name = Str(c, "name"), .description = Str(c, "description")});
    for (const json& p : ReadArray(kPendingKey)) {
        if (!p.is_object()) continue;
        auto at = ParseLocalTime(Str(p, "at"));
        auto id = p.find("id");
        // An entry without a readable time or an integer id is skipped, not repaired. It stays in
        // the stored text until the next Save writes the list without it.
        if (!at || id == p.end() || !id->is_number_integer()) continue;
        PendingNotification e;
        e.id = id->get<int>();
        e.notification = {.title = Str(p, "title"),
                          .body = Str(p, "body"),
                          .group = Str(p, "group"),
                          .deliveryTime = *at,
                          .smallIcon = Str(p, "smallIcon"),
                          .largeIcon = Str(p, "largeIcon")};
        if (auto b = p.find("badge"); b != p.end() && b->is_number_integer())
            e.notification.badgeNumber = b->get<int>();
        e.reschedule = p.value("reschedule", false);
        pending_.push_back(std::move(e));
    }
    // What fell due while the game was not running was shown by the device in the meantime.
    const DateTime now = DateTime::Now();
    std::vector<PendingNotification> due;
    // The predicate also collects. An entry due exactly now counts as due, as in Poll: with now at
    // 12:00:00, 12:00:00 moves to due and 12:00:01 stays.
    std::erase_if(pending_, [&](const PendingNotification& p) {
        if (p.notification.deliveryTime > now) return false;
        due.push_back(p);
        return true;
    });
    if (!due.empty()) {
        // The due entries leave the stored list before delivery, so the store no longer names them
        // while Deliver runs.
        Save();
        Deliver(std::move(due), false);
    }
    for (const auto& p : pending_)
        if (!nextDue_ || p.notification.deliveryTime < *nextDue_) nextDue_ = p.notification.deliveryTime;
}

void Manager::Initialize(const std::vector<Channel>& channels) {
    std::string ids;
    for (const Channel& c : channels) {
        if (!ids.empty()) ids += ",";
        ids += c.id;
        // A known id is overwritten in place, a new one goes to the end, and kept channels absent
        // from the call stay. If an id appears twice, the later one wins: a,b,a adds two channels
        // at most, while the trace lists three ids.
        auto same =
            std::find_if(channels_.begin(), channels_.end(), [&](const Channel& k) { return k.id == c.id; });
        if (same != channels_.end())
            *same = c;
        else
            channels_.push_back(c);
    }
    initialized_ = true;
    Save();
    Trace::Emit("channels", {{"ids", ids}});
}

std::optional<Notification> Manager::CreateNotification() const {
    if (!initialized_) return std::nullopt;
    return Notification{};
}

int Manager::ScheduleNotification(const Notification& notification) {
    // The counter lives in the store, so numbering goes on from run to run: a stored 7 gives id 7
    // and leaves 8. The max starts ids at 1 even if the stored value is zero or negative.
    const int id = std::max(1, PlayerPrefs::GetInt(kNextIdKey, 1));
    PlayerPrefs::SetInt(kNextIdKey, id + 1);
    pending_.push_back({.id = id, .notification = notification});
    if (!nextDue_ || notification.deliveryTime < *nextDue_) nextDue_ = notification.deliveryTime;
    Save();
    Trace::Emit("schedule", {{"channel", notification.group},
                             {"title", notification.title},
                             {"body", notification.body},
                             {"at", FormatLocalTime(notification.deliveryTime)}});
    return id;
}

bool Manager::SetReschedule(int id, bool reschedule) {
    for (auto& p : pending_)
        if (p.id == id) {
            if (p.reschedule != reschedule) {
                p.reschedule = reschedule;
                Save();
            }
            return true;
        }
    return false;
}

int Manager::OnDelivered(Listener fn) {
    // Both lists draw from one counter, so RemoveListener needs only the id, not the list. Start
    // does not reset the counter, so an id from before it does not match a listener added later.
    delivered_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

int Manager::OnExpired(Listener fn) {
    expired_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void Manager::RemoveListener(int id) {
    std::erase_if(delivered_, [id](const auto& l) { return l.first == id; });
    std::erase_if(expired_, [id](const auto& l) { return l.first == id; });
}

void Manager::Poll() {
    if (!nextDue_) return;
    const DateTime now = DateTime::Now();
    if (*nextDue_ > now) return;
    std::vector<PendingNotification> due;
    // Reset first, then rebuilt inside the predicate from the entries that stay. This has to
    // finish before Deliver, because a listener may call ScheduleNotification, which compares
    // against nextDue_ and appends to pending_.
    nextDue_.reset();
    std::erase_if(pending_, [&](const PendingNotification& p) {
        if (p.notification.deliveryTime <= now) {
            due.push_back(p);
            return true;
        }
        if (!nextDue_ || p.notification.deliveryTime < *nextDue_) nextDue_ = p.notification.deliveryTime;
        return false;
    });
    Save();
    Deliver(std::move(due), true);
}

void Manager::Deliver(std::vector<PendingNotification> due, bool whileRunning) {
    // Entries with equal times keep the order they have in pending_, which a plain sort would not
    // promise.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.notification.deliveryTime < b.notification.deliveryTime;
    });
    for (const PendingNotification& p : due) {
        Trace::Emit("notify", {{"channel", p.notification.group}, {"title", p.notification.title}});
        analytics::Analytics::LogEvent("notification_open", {{"channel", p.notification.group}});
        if (desktop_) DesktopNotifier::Show(p.notification.title, p.notification.body);
        // A listener may add or remove listeners while it runs.
        auto listeners = whileRunning ? delivered_ : expired_;
        // The copy is taken anew for each notification, so a listener removed during a call may
        // still get the current one but not the next.
        for (auto& [id, fn] : listeners)
            if (fn) fn(p);
    }
}

void Manager::Save() const {
    json channels = json::array();
    for (const Channel& c : channels_)
        channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}});
    json pending = json::array();
    for (const PendingNotification& p : pending_) {
        json e = {{"id", p.id},
                  {"title", p.notification.title},
                  {"body", p.notification.body},
                  {"group", p.notification.group},
                  {"at", FormatLocalTime(p.notification.deliveryTime)},
                  {"smallIcon", p.notification.smallIcon},
                  {"largeIcon", p.notification.largeIcon},
                  {"reschedule", p.reschedule}};
        if (p.notification.badgeNumber) e["badge"] = *p.notification.badgeNumber;
        pending.push_back(std::move(e));
    }
    const auto replace = json::error_handler_t::replace;
    // The replace handler turns invalid UTF-8 into the replacement character, where the default
    // would throw out of Save.
    const std::string c = channels.dump(-1, ' ', false, replace), q = pending.dump(-1, ' ', false, replace);
    // Nothing is written for nothing: a profile without notifications keeps no entry.
    auto write = [](const char* key, const std::string& text) {
        const std::string kept = PlayerPrefs::GetString(key);
        // An unchanged text is not written again. When the last pending entry leaves, the old
        // array is overwritten with [], but an entry that was empty stays empty.
        if (kept != text && !(kept.empty() && text == "[]")) PlayerPrefs::SetString(key, text);
    };
    write(kChannelsKey, c);
    write(kPendingKey, q);
}

}  // namespace rl::sdk::notifications
