#pragma once
// The stand-ins for the phone's engagement services: local notifications and toasts, analytics with
// push messaging and the crash reporter, game services, the share sheet and the store's in-app review.
// They behave like the real SDKs without a phone: what they keep lives in the profile store under
// keys that begin with kKeyPrefix (the game's own keys never do), their logs in the profile's folder,
// and what they do is traced. On a desktop (a window is open) they also reach the desktop: notifications
// over D-Bus, the clipboard, toasts drawn in the window. Headless they reach nothing outside the run.
//
// A run's state belongs to the run context (platform/core/context.h). Their completions (a sign-in,
// a review request, a dependency check) arrive one frame later, from the engine's frame, as the SDKs'
// callbacks arrive on the phone's main thread. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/datetime.h"

namespace rl {
class Engine;
}

namespace rl::sdk {

// What the review service answers: a review flow, an error, or no store on the device.
enum class ReviewMode { Ok, Error, Absent };

// --services: how the services answer.
struct ServicesConfig {
    bool analyticsDepsMissing = false;      // analytics.deps=missing: the dependency check fails
    bool signInFails = false;               // signin=fail
    bool sharePictureFails = false;         // share.picture=fail: a share with a picture fails
    ReviewMode review = ReviewMode::Error;  // review=ok|error|absent; a desktop has no store
};

// Reads "analytics.deps=missing,signin=fail,share.picture=fail,review=ok"; an empty text gives the
// defaults. Sets `error` and returns nullopt for anything else.
std::optional<ServicesConfig> ParseServices(std::string_view text, std::string& error);

struct ServicesSetUp {
    std::filesystem::path profileDir;  // where the logs and reports go; empty: nowhere
    bool desktop = false;              // reach the desktop (notifications, clipboard, on-screen toasts)
};

// The services' own form of a local date and time, whatever the device's culture:
// "YYYY-MM-DD HH:MM:SS" (the same as --clock).
std::string FormatLocalTime(const DateTime& t);
std::optional<DateTime> ParseLocalTime(std::string_view text);

class Services {
public:
    // The prefix of every store key the services keep.
    static constexpr std::string_view kKeyPrefix = "sdk.";

    static void Configure(const ServicesConfig& config);
    static const ServicesConfig& Config();

    // Starts every service afresh on `engine`: they forget the run's state, notifications that fell
    // due while the game was not running are delivered, and the services' work runs once per frame
    // from then on.
    static void Install(Engine& engine, const ServicesSetUp& setUp);
    static const ServicesSetUp& SetUp();

    // Runs `fn` in the next frame (before the routines resume): how a service answers a request.
    // Without an installed engine it is dropped.
    static void Later(std::function<void()> fn);
};

}  // namespace rl::sdk
