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
};

}  // namespace rl::sdk::unity
