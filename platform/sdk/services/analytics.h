#pragma once
// The analytics, push-messaging and crash-reporting service.
//
// - App: the dependency check (answers one frame later: Available, or UnavailableMissing under
//   `--services analytics.deps=missing`) and the default app instance, which brings the crash
//   reporter up.
// - Analytics: every event is appended as one JSON object a line to analytics.jsonl in the profile's
//   folder ({"at": local time, "name", and each parameter as a field}; the frame's lines are written
//   at its end, a line torn by a full disk or a kill is cut away at the next start, and a file that
//   cannot be written is said once, with the system's reason) and traced as `analytics` {name, seq,
//   and each parameter as a flat field}. Events logged before the check are taken as they come; an
//   event whose name the service does not accept (1 to 40 letters, digits and underscores, starting
//   with a letter, none of the service's reserved prefixes) is dropped with a log line that says why.
// - The event stream: every event also carries the run's `session` (random), its `seq` in the session, `at`
// (UTC with milliseconds, on the device's clock),
//   `app`, `os`, `consent` and `player` (a random id of the installation, kept in the store) and
//   waits in the store's outbox, committed with the frame. With an endpoint set and the player's
//   consent accepted, the waiting events go out as JSON lines, gzip-compressed, in batches of at
//   most 500 (a batch leaves once 500 wait or its oldest has waited a second), one at a time, from
//   the HTTP client's thread; a batch leaves the outbox only when the server answered 2xx, and a
//   failure is retried after 1, 2, 4 ... 60 s. Nothing leaves before consent; the outbox keeps at
//   most 10,000 events and drops the oldest beyond, with a log line.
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

using ParameterValue = std::variant<std::int64_t, double, std::string, bool>;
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

    // Each returns whether the event was logged (false: the name was refused, with a log line).
    static bool LogEvent(std::string_view name);
    static bool LogEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    static bool LogEvent(std::string_view name, std::string_view parameter, double value);
    static bool LogEvent(std::string_view name, const std::vector<Parameter>& parameters);
    // Why the service would refuse an event of this name; empty when it takes it.
    static std::string WhyRefused(std::string_view name);
};

// The player's answer to the privacy terms, as the events carry it. Only Accepted lets them leave
// the device.
enum class Consent { Unknown, Guest, Accepted };
std::string_view NameOf(Consent consent);

class EventStream {
public:
    static constexpr std::size_t kBatch = 500;    // events in one request, at most
    static constexpr double kBatchWait = 1.0;     // seconds the oldest waiting event waits, at most
    static constexpr std::size_t kKeep = 10'000;  // events the outbox keeps, at most
    static constexpr double kMaxBackoff = 60.0;   // seconds between retries, at most
    static constexpr const char* kPlayerKey = "sdk.analytics.player";

    static void SetConsent(Consent consent);
    static Consent GetConsent();
    // Where the events go (a POST of JSON lines); empty: they stay on the device.
    static void SetEndpoint(std::string url);
    static const std::string& Session();
    // The events waiting in the outbox.
    static std::size_t Waiting();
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

// Services side: forget the run (handlers, the app instance, the session) and say where the
// profile's folder is; Tick sends what is due (once a frame), EndFrame writes the frame's lines.
void Start(const std::string& profileDir);
void Tick();
void EndFrame();

}  // namespace rl::sdk::analytics
