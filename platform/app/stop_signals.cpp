/*
 * Turns SIGINT and SIGTERM into a recorded number that the frame loop polls after each frame.
 */
#include "platform/app/stop_signals.h"

#include <csignal>

namespace rl {
namespace {

// Never reset, so later polls still report the stop; a second signal overwrites the first.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int sig) {
    g_signal = sig;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

std::optional<int> StopSignalCode() {
    if (g_signal == 0) return std::nullopt;
    return 128 + static_cast<int>(g_signal);
}

}  // namespace rl
