/*
 * Holds the option table of the current run context in a vector, so that entries keep the order in
 * which they were added.
 */
#include "platform/console/options.h"

#include "platform/core/context.h"

namespace rl {
namespace {
// Registered at start-up; every run context starts with a copy.
struct Registry : InheritedService {
    std::vector<AppOptions::Entry> entries;
};
std::vector<AppOptions::Entry>& Table() {
    return Context::Current().Service<Registry>().entries;
}
}  // namespace

void AppOptions::Add(std::string name, std::string valueName, std::string help, bool repeatable,
                     Handler handler) {
    // A name added again overwrites its entry in place and keeps its first position, so the order
    // of the handlers does not change.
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
