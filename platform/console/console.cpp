/*
 * Keeps a table of named commands in the current run context and runs a list of words against it:
 * the first word picks the command and the rest become its arguments.
 */
#include "platform/console/console.h"

#include <map>

#include "platform/core/context.h"

namespace rl {
namespace {
struct Entry {
    std::string usage;
    Console::Handler handler;
};
// Registered at start-up; every run context starts with a copy.
struct Registry : InheritedService {
    std::map<std::string, Entry, std::less<>> commands;
};
std::map<std::string, Entry, std::less<>>& Commands() {
    return Context::Current().Service<Registry>().commands;
}
}  // namespace

void Console::Register(std::string name, std::string usage, Handler handler) {
    // Registering a name again replaces its usage and handler.
    Commands()[std::move(name)] = {std::move(usage), std::move(handler)};
}

bool Console::Has(std::string_view name) {
    return Commands().find(name) != Commands().end();
}

std::optional<std::string> Console::Run(const std::vector<std::string>& words) {
    if (words.empty()) return "call needs a command";
    auto it = Commands().find(words[0]);
    if (it == Commands().end()) return "unknown console command '" + words[0] + "'";
    std::vector<std::string> args(words.begin() + 1, words.end());
    // The handler's message is returned behind the command's usage text, so the caller sees the
    // expected form too.
    if (auto err = it->second.handler(args)) return "call " + it->second.usage + ": " + *err;
    return std::nullopt;
}

std::vector<std::string> Console::Usage() {
    std::vector<std::string> out;
    // The map is ordered, so the usages come out sorted by command name.
    for (auto& [name, e] : Commands()) out.push_back(e.usage);
    return out;
}

}  // namespace rl
