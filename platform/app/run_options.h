#pragma once
// The runner's first step: the command line read, checked and turned into what the run needs,
// the script included. Nothing is opened yet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/script.h"
#include "platform/core/datetime.h"

namespace rl {

struct RunOptions {
    bool headless = false;
    bool realtime = false;
    double dt = 1.0 / 60.0;
    std::string dataDir;
    std::string scene;  // empty: the game's first scene
    std::uint64_t seed = 0;
    bool seedGiven = false;  // --seed was given: the run's random ids follow from it too
    std::optional<double> until;
    std::optional<DateTime> clock;
    std::string script;  // the file given, "-" for stdin, empty for none
    std::vector<ScriptCommand> commands;
    std::string trace;
    bool dumpStore = false;
    bool netwait = false;
    std::string screenshot;
    std::string urlOpener;                       // the program that opens links; headless too when given
    int windowWidth = 1280, windowHeight = 720;  // the window's size when it opens
    // A mode given instead of a run (AppOptions::AddMode): its index and value; -1 for none.
    int mode = -1;
    std::string modeValue;
};

// The profile's folder: --data-dir, else $XDG_DATA_HOME/redline, else ~/.local/share/redline.
std::string DataDir(const RunOptions& options);

// Parses argc/argv into `options`, applies the HTTP limits and the options that modules added,
// and reads and parses the script. Returns the exit code when the run must not start (0 for
// --help and --version, 2 for a bad option or script, 130/143 for a stop signal while reading),
// having said why on stderr.
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& options);

}  // namespace rl
