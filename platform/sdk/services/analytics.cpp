/*
 * Turns game events into trace entries and JSON lines, and passes tokens and push messages to
 * registered handlers. LogEvent's short forms all end in the one taking a list, which checks the
 * name, emits the trace and then appends to the log. Handlers, the log file and the profile folder
 * share one State in the current Context. Start has to set the folder before events can reach the
 * file or the crash reporter can be given a place for its reports.
 */
#include "platform/sdk/services/analytics.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/crash_reporter.h"
#include "platform/sdk/services/services.h"

namespace rl::sdk::analytics {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct State {
    std::string profileDir;
    std::unique_ptr<std::FILE, FileCloser> log;
    // Set when the log cannot be opened; later events then skip the file without another attempt
    // or warning until Start clears it.
    bool logFailed = false;
    std::vector<std::pair<int, Messaging::TokenHandler>> tokens;
    std::vector<std::pair<int, Messaging::MessageHandler>> messages;
    // Shared by both handler lists, so an id belongs to one handler and Remove can search both.
    // Start leaves it running, so an id from before cannot remove a newer handler.
    int nextId = 1;
    bool appMade = false;
};

State& S() {
    return Context::Current().Service<State>();
}

// One line a event; written through at once, so a crash loses none.
void Append(const nlohmann::ordered_json& line) {
    auto& s = S();
    if (s.profileDir.empty() || s.logFailed) return;
    // Opened by the first event, so a run without events creates no file. Append mode keeps the
    // lines of earlier runs.
    if (!s.log) {
        const auto path = std::filesystem::path(s.profileDir) / "analytics.jsonl";
        s.log.reset(std::fopen(path.c_str(), "a"));
        if (!s.log) {
            s.logFailed = true;
            Debug::LogWarning("analytics: cannot write " + path.string() + "; events are only traced");
            return;
        }
    }
    // Indent -1 keeps the object on one line. With the replace handler, invalid UTF-8 in a name or
    // value becomes a replacement character, where the default would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), s.log.get());
    std::fflush(s.log.get());
}

// The service's rule for event names: 1 to 40 letters, digits and underscores, starting with a
// letter, and none of its own prefixes.
bool ValidName(std::string_view name) {
    // The cast matters: passing a negative char to isalpha or isalnum is undefined.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    // The underscore is part of the prefix: "ga_start" is refused, "game_start" passes.
    for (std::string_view reserved : {"firebase_", "google_", "ga_"})
        if (name.starts_with(reserved)) return false;
    return true;
}

// The list is read when the deferred call runs, so a handler removed before then gets no token.
void SendToken() {
    Services::Later([] {
        // Handlers may register more handlers while they run.
        auto handlers = S().tokens;
        for (auto& [id, fn] : handlers)
            if (fn) fn("sandbox-registration-token");
    });
}

}  // namespace

std::string_view NameOf(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Decided at the time of the call; a configuration change before the callback runs does not
    // alter the answer.
    const DependencyStatus status = Services::Config().analyticsDepsMissing
                                        ? DependencyStatus::UnavailableMissing
                                        : DependencyStatus::Available;
    Services::Later([done = std::move(done), status] {
        if (done) done(status);
    });
}

App& App::DefaultInstance() {
    static App app;
    auto& s = S();
    // The App object lives as long as the process, but this flag belongs to State. After Start
    // clears it, the next call starts the crash reporter again with the new folder.
    if (!s.appMade) {
        s.appMade = true;
        CrashReporter::Start(s.profileDir);
    }
    return app;
}

void Analytics::LogEvent(std::string_view name) {
    LogEvent(name, std::vector<Parameter>{});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    LogEvent(name, std::vector<Parameter>{{std::string(parameter), value}});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter, double value) {
    LogEvent(name, std::vector<Parameter>{{std::string(parameter), value}});
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    // Returns before anything is written, so a refused event reaches neither the trace nor the
    // file.
    if (!ValidName(name)) {
        Debug::LogWarning(
            "analytics: the event name \"" + std::string(name) +
            "\" is not valid (1 to 40 letters, digits and underscores, starting with a letter); "
            "the event is dropped");
        return;
    }
    std::vector<TraceField> fields;
    fields.emplace_back("name", name);
    nlohmann::ordered_json line;
    line["at"] = FormatLocalTime(DateTime::Now());
    line["name"] = std::string(name);
    for (const Parameter& p : parameters) {
        // A parameter named like the event's own fields would hide them; the service keeps them apart.
        const std::string key = p.name == "name" || p.name == "at" ? "param_" + p.name : p.name;
        // Visiting keeps each value's own type: a score of 12 is written as the number 12, not as
        // text. If a parameter name occurs twice, the JSON line keeps the last value.
        std::visit(
            [&](const auto& v) {
                fields.emplace_back(key, v);
                line[key] = v;
            },
            p.value);
    }
    Trace::Emit("analytics", std::move(fields));
    Append(line);
}

int Messaging::TokenReceived(TokenHandler fn) {
    auto& s = S();
    s.tokens.emplace_back(s.nextId, std::move(fn));
    SendToken();
    // Returns the id just stored and then advances it, so the first handler gets 1 and the next 2.
    return s.nextId++;
}

int Messaging::MessageReceived(MessageHandler fn) {
    auto& s = S();
    s.messages.emplace_back(s.nextId, std::move(fn));
    return s.nextId++;
}

void Messaging::Remove(int id) {
    auto& s = S();
    std::erase_if(s.tokens, [id](const auto& h) { return h.first == id; });
    std::erase_if(s.messages, [id](const auto& h) { return h.first == id; });
}

void Messaging::Deliver(const std::string& sender) {
    // A copy, so handlers may add or remove handlers while they run. One removed during the
    // delivery is still called this time; one added waits for the next message.
    auto handlers = S().messages;
    if (handlers.empty()) {
        Debug::Log("messaging: no handler for the message from " + sender + "; it is dropped");
        return;
    }
    const Message m{.from = sender};
    for (auto& [id, fn] : handlers)
        if (fn) fn(m);
}

void Start(const std::string& profileDir) {
    auto& s = S();
    // Closing the old log makes the next event open the file in the new folder.
    s.log.reset();
    s.logFailed = false;
    s.profileDir = profileDir;
    s.tokens.clear();
    s.messages.clear();
    s.appMade = false;
    CrashReporter::Reset();
}

}  // namespace rl::sdk::analytics
