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
    };

    // An option taking one value (each time it is given, when repeatable).
    static void Add(std::string name, std::string valueName, std::string help, bool repeatable,
                    Handler handler);

    // Runner side.
    static const std::vector<Entry>& Entries();
};

}  // namespace rl
