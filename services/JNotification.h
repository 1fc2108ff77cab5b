#pragma once
// The game's local notifications and toasts: the daily-reward reminder one day after a claim and
// three engagement reminders a few hours after it, on two channels, handed to the local-notification
// package's manager; and the short native toasts through which the framework talks to the player.
// The ad configuration's notification switch decides whether anything is scheduled.
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/datetime.h"

namespace rl::sdk::notifications {
class Manager;
}

namespace rl {

class JNotification : public Component {
public:
    static inline Ref<JNotification> instance;
    static constexpr const char* rewardID = "game_reward";
    static constexpr const char* engageMentID = "game_engagement";

    // The package's manager, set up with the component.
    sdk::notifications::Manager* manager = nullptr;
    bool isInitialize = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void InitializeNotification();
    void SetNotification(int hours, int minute, int seconds, const std::string& title, const std::string& msg,
                         const std::string& notificationId);
    void SetEngagementNotification();
    void SendNotification(const std::string& title, const std::string& body, const DateTime& deliveryTime,
                          std::optional<int> badgeNumber, bool reschedule, const std::string& channelId,
                          const std::string& smallIcon, const std::string& largeIcon);
    void ToastMessage(const std::string& msg);

    // The configuration's notification switch (off until the configuration has arrived).
    static bool NotificationsOn();

private:
    int deliveredListener_ = 0;
    int expiredListener_ = 0;
};

}  // namespace rl
