#pragma once
// Desktop notifications through libnotify over the session's D-Bus. The library is loaded when
// first needed and only where a session bus exists; without either, nothing is shown and one log
// line says why. Showing talks to the notification daemon, which may take long or never answer, so
// it happens on a worker thread of its own: the frame never waits for it.
#include <string>

namespace rl::sdk {

class DesktopNotifier {
public:
    static void Show(const std::string& title, const std::string& body);
    // Whether a session bus is there to show notifications on (the environment says where it is).
    static bool HasSessionBus();
};

}  // namespace rl::sdk
