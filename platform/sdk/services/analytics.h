#pragma once
// The analytics, push-messaging and crash-reporting service.
//
// - App: the dependency check (answers one frame later: Available, or UnavailableMissing under
//   `--services analytics.deps=missing`) and the default app instance, which brings the crash
//   reporter up.
// - Analytics: every event is appended as one JSON object a line to analytics.jsonl in the profile's
//   folder ({"at": local time, "name", and each parameter as a field}) and traced as `analytics`
//   {name, and each parameter as a flat field}. Events logged before the check are taken as they come;
//   an event whose name the service does not accept (1 to 40 letters, digits and underscores,
//   starting with a letter) is dropped with a log line.
// - Messaging: handlers for registration tokens and incoming messages. The first handler switches
//   messaging on; a token follows one frame later. `Deliver` hands every message handler a message
//   (the console's `call push SENDER`).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl::sdk::analytics {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view NameOf(DependencyStatus status);

class App {
public:
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // The default app instance; obtaining it the first time in a process starts the crash reporter.
    static App& DefaultInstance();
};

using ParameterValue = std::variant<std::int64_t, double, std::string>;
struct Parameter {
    std::string name;
    ParameterValue value;
};

class Analytics {
public:
    // The service's standard event and parameter names.
    static constexpr const char* kEventLogin = "login";
    static constexpr const char* kEventPostScore = "post_score";
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kParameterScore = "score";
    static constexpr const char* kParameterLevel = "level";

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    static void LogEvent(std::string_view name, std::string_view parameter, double value);
    static void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);
};

struct Message {
    std::string from;
    std::map<std::string, std::string> data;
};

class Messaging {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const Message& message)>;

    // The returned id removes the handler again.
    static int TokenReceived(TokenHandler fn);
    static int MessageReceived(MessageHandler fn);
    static void Remove(int id);

    // A push message from `sender` arrives now.
    static void Deliver(const std::string& sender);
};

// Services side: forget the run (handlers, the app instance) and say where the profile's folder is.
void Start(const std::string& profileDir);

}  // namespace rl::sdk::analytics
