#pragma once
// Console commands: `call NAME ARGS...` in scripts (and the window's console).
// Each subsystem registers the commands it answers.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class Console {
public:
    // A handler returns an error message when the arguments are wrong, or nullopt.
    using Handler = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;

    static void Register(std::string name, std::string usage, Handler handler);
    static bool Has(std::string_view name);
    // Runs "NAME ARGS..."; an unknown command or bad arguments give an error message.
    static std::optional<std::string> Run(const std::vector<std::string>& words);
    static std::vector<std::string> Usage();
};

}  // namespace rl
