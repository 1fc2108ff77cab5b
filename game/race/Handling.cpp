/*
 * Decides which handling is in force from two choices held in the run context and one stored in
 * the profile. Register connects the option and the console command; both read their text with
 * Parse, but only the command goes through Choose, so an option's value is neither stored nor
 * traced.
 */
#include "game/race/Handling.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/options.h"
#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"

namespace redline::handling {
namespace {

constexpr const char* kKey = "Handling";

// The run's choices, as the run context keeps them.
struct State {
    std::optional<Handling> commandLine;  // --handling
    std::optional<Handling> chosen;       // made during the run
};

State& S() {
    return rl::Context::Current().Service<State>();
}

// Returns an error text, or nullopt when all is well. The old value is cleared first, so an empty
// or a wrong value leaves no option set.
std::optional<std::string> FromCommandLine(const std::vector<std::string>& values) {
    S().commandLine.reset();
    if (values.empty()) return std::nullopt;
    auto h = Parse(values.front());
    if (!h) return "takes classic or pro, not \"" + values.front() + "\"";
    S().commandLine = h;
    return std::nullopt;
}

std::optional<std::string> Command(const std::vector<std::string>& args) {
    if (args.size() != 1) return std::string("handling takes classic or pro");
    auto h = Parse(args[0]);
    if (!h) return "handling takes classic or pro, not \"" + args[0] + "\"";
    Choose(*h);
    return std::nullopt;
}

}  // namespace

const char* Name(Handling h) {
    return h == Handling::Pro ? "pro" : "classic";
}

std::optional<Handling> Parse(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "classic") return Handling::Classic;
    if (lower == "pro") return Handling::Pro;
    return std::nullopt;
}

Handling Current() {
    const State& s = S();
    if (s.chosen) return *s.chosen;
    if (s.commandLine) return *s.commandLine;
    // Preferences are read only when there is a store; an unknown text there falls back to
    // Classic.
    if (!rl::Store::Current()) return Handling::Classic;
    return Parse(rl::PlayerPrefs::GetString(kKey)).value_or(Handling::Classic);
}

void Choose(Handling h) {
    // Read before the new choice is set, since that choice then decides Current() and no change
    // would show. With `--handling pro` in force, choosing Pro stores it but traces nothing.
    const Handling before = Current();
    S().chosen = h;
    if (rl::Store::Current()) rl::PlayerPrefs::SetString(kKey, Name(h));
    if (h != before) rl::Trace::Emit("handling", {{"name", Name(h)}});
}

void Register() {
    rl::AppOptions::Add("--handling", "classic|pro",
                        "The handling for this run (default: the settings page's choice, else classic)",
                        false, FromCommandLine);
    rl::Console::Register("handling", "handling classic|pro", Command);
}

}  // namespace redline::handling
