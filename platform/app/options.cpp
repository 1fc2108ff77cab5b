/*
 * Keeps the process-wide table of command-line options that modules add.
 */
#include "platform/app/options.h"

namespace rl {
namespace {
std::vector<AppOptions::Entry>& Table() {
    // Built on first use, so Add also works from another file's static initialiser.
    static std::vector<AppOptions::Entry> t;
    return t;
}
}  // namespace

void AppOptions::Add(std::string name, std::string valueName, std::string help, bool repeatable,
                     Handler handler) {
    // A name added again replaces its entry in place and keeps its position.
    for (auto& e : Table())
        if (e.name == name) {
            e = {std::move(name), std::move(valueName), std::move(help), repeatable, std::move(handler)};
            return;
        }
    Table().push_back(
        {std::move(name), std::move(valueName), std::move(help), repeatable, std::move(handler)});
}

const std::vector<AppOptions::Entry>& AppOptions::Entries() {
    return Table();
}

}  // namespace rl
