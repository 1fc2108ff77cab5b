#pragma once
// The native toast: a short message at the bottom of the screen for a moment, traced as `toast`
// {msg} when it is asked for. On a desktop it is drawn in the window, one toast after another as
// the phone queues them; headless only the trace sees it.
#include <string>

namespace rl::sdk {

class Toast {
public:
    enum class Length { Short, Long };  // 2 s and 3.5 s on screen, on the real clock
    static constexpr double kShortSeconds = 2.0, kLongSeconds = 3.5;

    static void Show(const std::string& msg, Length length = Length::Short);

    // Services side: whether toasts are drawn in the window (forgets the queued ones).
    static void Start(bool onScreen);
};

}  // namespace rl::sdk
