/*
 * Keeps the runner's options and modes in the current run context, so additions go with that
 * context. Names are unique in each list: a known name is replaced in place and keeps its turn, a
 * new one goes to the end.
 */
#include "platform/console/options.h"

#include "platform/core/context.h"

namespace rl {
namespace {
// Registered at start-up; every run context starts with a copy.
struct Registry : InheritedService {
    std::vector<AppOptions::Entry> entries;
    std::vector<AppOptions::Mode> modes;
};
std::vector<AppOptions::Entry>& Table() {
    return Context::Current().Service<Registry>().entries;
}
std::vector<AppOptions::Mode>& ModeTable() {
    return Context::Current().Service<Registry>().modes;
}
}  // namespace

void AppOptions::Add(std::string name, std::string valueName, std::string help, bool repeatable,
                     Handler handler) {
    for (auto& e : Table())
        if (e.name == name) {
            // The new entry's flag starts out false, so a flag added again through Add takes a
            // value from then on.
            e = {std::move(name), std::move(valueName), std::move(help), repeatable, std::move(handler)};
            return;
        }
    Table().push_back(
        {std::move(name), std::move(valueName), std::move(help), repeatable, std::move(handler)});
}

void AppOptions::AddFlag(std::string name, std::string help, Handler handler) {
    // The name is copied, not moved, because the loop below still looks for it; the mark has to
    // follow Add, which leaves flag false.
    Add(name, "", std::move(help), false, std::move(handler));
    for (auto& e : Table())
        if (e.name == name) e.flag = true;
}

void AppOptions::AddMode(Mode mode) {
    for (auto& m : ModeTable())
        if (m.name == mode.name) {
            m = std::move(mode);
            return;
        }
    ModeTable().push_back(std::move(mode));
}

const std::vector<AppOptions::Entry>& AppOptions::Entries() {
    return Table();
}

const std::vector<AppOptions::Mode>& AppOptions::Modes() {
    return ModeTable();
}

}  // namespace rl
