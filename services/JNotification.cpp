/*
 * Schedules local reminders through the package's manager. SetNotification and
 * SetEngagementNotification both check the configuration switch, open the channels if that has not
 * happened yet, and end in SendNotification, which fills in one notification and hands it over.
 * Without a manager nothing is listened to or scheduled.
 */
#include "services/JNotification.h"

#include "ads/AdsDataHelperComponent.h"
#include "platform/sdk/services/notifications.h"
#include "platform/sdk/services/toast.h"
#include "platform/store/store.h"

namespace rl {
namespace {

namespace n = sdk::notifications;

constexpr const char* kNotificationSetKey = "IsNotificationSet";

struct Reminder {
    int hours;
    const char* title;
    const char* body;
};
// The hours count from the scheduling call, not from the previous reminder: a call at 10:00 gives
// 11:00, 13:00 and 16:00.
constexpr Reminder kEngagement[] = {
    {1, "Gear ON!", "Its time to test ride with a new car"},
    {3, "Engine On Fire!", "Perform your combat skills"},
    {6, "Hi Again!", "It's time to RACE!!!!"},
};

}  // namespace

// Also false while the configuration's helper object does not exist, so callers need no check of
// their own.
bool JNotification::NotificationsOn() {
    const AdsDataHelperComponent* helper = AdsDataHelperComponent::instance.alive();
    return helper && helper->config.showNotification;
}

void JNotification::Awake() {
    instance = this;
    // The placement controller's start-up asks for the channels by name.
    Method("InitializeNotification", &JNotification::InitializeNotification);
}

void JNotification::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// Delivered and expired notifications need nothing from the game; it listens while enabled.
void JNotification::OnEnable() {
    if (!manager) return;
    deliveredListener_ = manager->OnDelivered([](const n::PendingNotification&) {});
    expiredListener_ = manager->OnExpired([](const n::PendingNotification&) {});
}

void JNotification::OnDisable() {
    if (!manager) return;
    manager->RemoveListener(deliveredListener_);
    manager->RemoveListener(expiredListener_);
    // Zeroed so that no handle of a removed listener is kept; the next OnEnable stores new ones.
    deliveredListener_ = expiredListener_ = 0;
}

void JNotification::InitializeNotification() {
    if (isInitialize || !NotificationsOn() || !manager) return;
    manager->Initialize({
        {.id = rewardID, .name = "Rewards", .description = "Reward Notification"},
        {.id = engageMentID, .name = "Default", .description = "Default Notification"},
    });
    // Set only once the manager has the channels. A call made while the switch is off leaves it
    // false, so a later call can still open them.
    isInitialize = true;
}

void JNotification::SetNotification(int hours, int minute, int seconds, const std::string& title,
                                    const std::string& msg, const std::string& notificationId) {
    if (!NotificationsOn()) return;
    if (!isInitialize) InitializeNotification();
    // One offset in seconds from now: 1 hour, 30 minutes and 15 seconds give 3600 + 1800 + 15 =
    // 5415. The factors are doubles, so a large hour count does not overflow an int.
    const DateTime at = DateTime::Now().AddSeconds(60.0 * minute + 3600.0 * hours + seconds);
    SendNotification(title, msg, at, std::nullopt, false, notificationId, "", "");
}

void JNotification::SetEngagementNotification() {
    if (!NotificationsOn()) return;
    if (!isInitialize) InitializeNotification();
    // The flag is stored, so later runs skip the set too. It is read after the switch check, so a
    // call made while notifications are off does not use up the one scheduling.
    if (PlayerPrefs::GetInt(kNotificationSetKey) != 0) return;
    PlayerPrefs::SetInt(kNotificationSetKey, 1);
    for (const Reminder& r : kEngagement)
        SendNotification(r.title, r.body, DateTime::Now().AddHours(r.hours), std::nullopt, false,
                         engageMentID, "", "");
}

void JNotification::SendNotification(const std::string& title, const std::string& body,
                                     const DateTime& deliveryTime, std::optional<int> badgeNumber,
                                     bool reschedule, const std::string& channelId,
                                     const std::string& smallIcon, const std::string& largeIcon) {
    if (!manager) return;
    std::optional<n::Notification> notification = manager->CreateNotification();
    if (!notification) return;
    notification->title = title;
    notification->body = body;
    // The group is the channel's id and should be one registered in InitializeNotification; an
    // empty one falls back to the rewards channel.
    notification->group = channelId.empty() ? rewardID : channelId;
    notification->deliveryTime = deliveryTime;
    notification->smallIcon = smallIcon;
    notification->largeIcon = largeIcon;
    if (badgeNumber) notification->badgeNumber = badgeNumber;
    // Scheduling has to come first, because its return value tells SetReschedule which
    // notification is meant.
    const int pending = manager->ScheduleNotification(*notification);
    manager->SetReschedule(pending, reschedule);
}

void JNotification::ToastMessage(const std::string& msg) {
    sdk::Toast::Show(msg);
}

}  // namespace rl
