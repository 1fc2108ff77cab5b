#pragma once
// The notification settings record that the placement controller holds (`settings`): the icons,
// sound, foreground and vibration behaviour of local notifications and the dialogs' theme. Set up
// with the controller; nothing reads it.
#include <memory>
#include <string>

#include "platform/ui/picture.h"

namespace rl {

enum class DialogThemeKind { Default, Light, Dark };  // the platform's dialog themes

struct JAdsSettings {
    std::shared_ptr<const Picture> LocalNotificationLargeIcon;
    std::shared_ptr<const Picture> LocalNotificationSmallIcon;
    std::string LocalNotificationSound;  // a sound clip's name
    bool ShowWhenAppIsForeground = false;
    bool EnableVibrationLocal = false;
    int LocalNotificationWakeLockTimer = 2;
    DialogThemeKind DialogTheme = DialogThemeKind::Default;
};

}  // namespace rl
