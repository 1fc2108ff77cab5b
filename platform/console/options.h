#pragma once
// Command-line options that modules add to the runner. A module adds its options before RunApp
// parses the command line (from the game's content registration); after a successful parse the
// runner calls every option's handler, in the order they were added and before the boot, with the
// values given on the command line (none when the option was not given).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rl {

class AppOptions {
public:
    // Returns an error message for a bad value (the run then stops with code 2), or nullopt.
    using Handler = std::function<std::optional<std::string>(const std::vector<std::string>& values)>;

    struct Entry {
        std::string name;  // "--name"
        std::string valueName;
        std::string help;
        bool repeatable = false;
        Handler handler;
        bool flag = false;  // takes no value: the handler gets {"true"} when it was given, else {}
    };

    // An option taking one value (each time it is given, when repeatable).
    static void Add(std::string name, std::string valueName, std::string help, bool repeatable,
                    Handler handler);
    // An option taking no value.
    static void AddFlag(std::string name, std::string help, Handler handler);

    // A mode runs in place of the game: `--NAME` or `--NAME=VALUE`, VALUE one of `values` (the first
    // is the default). The runner parses the whole command line and calls every option's handler
    // as for a run, then calls the mode's `run` (no window is opened, no profile store, no trace) and
    // exits with the code it returns.
    struct ModeContext {
        std::string dataDir;  // the profile's folder, as the run would use it (it may not exist)
    };
    using ModeRun = std::function<int(const std::string& value, const ModeContext& context)>;
    struct Mode {
        std::string name;
        std::vector<std::string> values;
        std::string help;
        ModeRun run;
    };
    static void AddMode(Mode mode);

    // Runner side.
    static const std::vector<Entry>& Entries();
    static const std::vector<Mode>& Modes();
};

}  // namespace rl
