#pragma once
// The sandbox "Unity" ad SDK: placements chosen by name. Initialising loads the placements
// "display" (an interstitial), "video" (a skippable video, the default placement) and
// "rewardedVideo"; each loads again after it was shown. See sandbox.h for loads and shows.
#include <functional>
#include <string>

namespace rl::sdk::unity {

enum class ShowResult { Finished, Skipped, Failed };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

// What the SDK tells the game of its placements: the loads, which it makes itself, and the close of
// a shown one (watched to its end or not).
struct Listener {
    std::function<void(const std::string& placement)> onLoadStarted;
    std::function<void(const std::string& placement)> onReady;
    std::function<void(const std::string& placement, const std::string& message)> onFailed;
    std::function<void(const std::string& placement, bool watched)> onClosed;
};

class Advertisement {
public:
    static constexpr const char* kDefaultPlacement = "video";

    static bool IsSupported();
    static void Initialize(const std::string& gameId, bool testMode);
    static bool IsInitialized();
    static const std::string& GameId();  // the id of the first Initialize; empty before
    static bool IsReady();               // the default placement
    static bool IsReady(const std::string& placement);
    // Whether the placement is shown: false (reported to the callback as Failed) when it is not
    // ready or another full-screen ad has the screen.
    static bool Show(const std::string& placement);
    static bool Show(const std::string& placement, const ShowOptions& options);
    // One listener; an empty one stops the reports.
    static void SetListener(Listener listener);
    // The SDK's own version.
    static const char* Version() { return "sandbox-unity 1.0"; }
};

}  // namespace rl::sdk::unity
