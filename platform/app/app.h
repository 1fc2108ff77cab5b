#pragma once
// The runner: `redline [OPTIONS]`. Parses the command line, opens the profile store,
// boots the game, runs the frame loop (headless or in a window) and the script,
// and writes the trace.
#include <functional>
#include <string>

namespace rl {

struct GameDefinition {
    // Makes the objects kept for the whole run (before the first scene loads).
    std::function<void()> boot;
    // The scene loaded after the boot unless --scene names another.
    std::string firstScene = "Empty";
};

// Exit codes: 0 done, 2 bad command line or script (or a wait-for that timed out, or no
// display for the window), 3 the profile store cannot be written.
int RunApp(int argc, char** argv, const GameDefinition& game);

}  // namespace rl
