#pragma once
// The runner's second step: what a run needs opened, in this order: the window (unless headless),
// the trace, the profile store and the engine with the platform's systems in its frame.
#include <memory>
#include <optional>
#include <string>

#include "platform/app/run_options.h"
#include "platform/app/trace_writer.h"
#include "platform/core/engine.h"
#include "platform/render/window.h"
#include "platform/store/store.h"

namespace rl {

// Members go in reverse order: the engine first, the window last.
struct RunServices {
    std::unique_ptr<Window> window;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<Store> store;
    std::unique_ptr<Engine> engine;
    // Set by the frame's commit when the store cannot be written; the run then ends with code 3.
    std::optional<std::string> storeError;
    // The game was booted and its first scene loaded.
    bool started = false;
};

// Opens everything; returns the exit code when something cannot be opened (2 for the window or
// the trace, 3 for the store), having said why on stderr.
std::optional<int> OpenServices(const RunOptions& options, RunServices& services);

}  // namespace rl
