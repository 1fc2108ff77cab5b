#pragma once
// SIGINT and SIGTERM end a run after the frame in progress, whose writes are committed; the exit
// code is 128 + the signal, as a shell reports it.
#include <optional>

namespace rl {

// Installs the handlers (again after SDL took the two signals for itself). Reads that block are
// not restarted after a signal, so a script read from stdin ends too.
void CatchStopSignals();
// 130 or 143 once such a signal arrived.
std::optional<int> StopSignalCode();

}  // namespace rl
