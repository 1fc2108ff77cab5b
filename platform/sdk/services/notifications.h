#pragma once
// The local-notification package: channels, and notifications scheduled for a local date and time.
// Both are kept in the profile store (under "sdk.notifications."), so a scheduled notification
// outlives the run. A notification is delivered once its time has come: while the game runs (checked
// every frame), or at the next start when it fell due while the game was not running. Delivery is
// traced as `notify` {channel, title} and, on a desktop with a session bus, shown as a desktop
// notification (libnotify, loaded when first needed; without it nothing is shown).
//
// Registering channels is traced as `channels` {ids} (comma-separated, in the order given), and
// scheduling as `schedule` {channel, title, body, at} with `at` the local "YYYY-MM-DD HH:MM:SS".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/datetime.h"

namespace rl::sdk::notifications {

enum class Importance { None, Low, Default, High };

struct Channel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
    bool showsBadge = true;
    bool vibrates = true;
    bool lights = true;
};

struct Notification {
    std::string title;
    std::string body;
    std::string group;  // the channel it is filed under
    DateTime deliveryTime;
    std::string smallIcon, largeIcon;  // icon names, empty for the package's own
    std::optional<int> badgeNumber;
};

struct PendingNotification {
    int id = 0;
    Notification notification;
    bool reschedule = false;  // to be scheduled again should the device drop it (a restart)
};

class Manager {
public:
    using Listener = std::function<void(const PendingNotification&)>;

    static Manager& Get();

    // Registers the channels for this run (and keeps them). Until then the manager makes no
    // notifications.
    void Initialize(const std::vector<Channel>& channels);
    bool Initialized() const { return initialized_; }
    // A new notification to fill in, or none while the manager is not initialised.
    std::optional<Notification> CreateNotification() const;
    // Schedules it and returns its pending entry's id.
    int ScheduleNotification(const Notification& notification);
    // Marks a pending entry; false when no entry has that id.
    bool SetReschedule(int id, bool reschedule);

    const std::vector<PendingNotification>& Pending() const { return pending_; }
    const std::vector<Channel>& Channels() const { return channels_; }

    // Delivered while the game runs; delivered while it was not (found at start).
    int OnDelivered(Listener fn);
    int OnExpired(Listener fn);
    void RemoveListener(int id);

    // Delivers what is due by the device's local clock now.
    void Poll();

    // Services side: forget the run, read the kept channels and notifications back, and deliver
    // what fell due while the game was not running.
    void Start(bool desktop);

private:
    void Save() const;
    void Deliver(std::vector<PendingNotification> due, bool whileRunning);

    bool initialized_ = false;
    bool desktop_ = false;
    std::vector<Channel> channels_;
    std::vector<PendingNotification> pending_;
    std::optional<DateTime> nextDue_;
    std::vector<std::pair<int, Listener>> delivered_, expired_;
    int nextListener_ = 1;
};

}  // namespace rl::sdk::notifications
