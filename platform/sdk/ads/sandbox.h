#pragma once
// The sandbox ad networks: stand-ins for the "Google", "Unity" and "Facebook" ad SDKs (and the
// "Applovin" event plugin) that behave like real ones without a network. A load takes `latency`
// seconds of the real clock and fills with probability `fill`, drawn from the game's seeded random
// source; an SDK that has not been initialised fails every load. A shown full-screen ad takes the
// screen: the game loses focus and its game clock stands still until the ad closes. Headless, an ad
// closes itself after `duration` seconds, watched to the end or not as `complete` says, unless the
// player closes it first on its card (test_ad_view.h), in the window and headless alike.
//
// The SDKs also log analytics events: `ad_request` {network, kind, page} for every load the SDK took,
// `ad_fill` {network, kind, page, latency_ms, ok, error} when it ends, `ad_show` {network, kind, page},
// `ad_revenue` {network, kind, page, value, currency} for a shown ad where the network reports its
// value, and `ad_reward` {network, page} once for a video watched to its end; the page is the
// placement the mediation last named.
//
// Every step is traced as `ad` {network, kind, op, ok}: op "load" (ok: the SDK took the request),
// "loaded", "failed", "show" (ok: an ad is shown; false: nothing was ready or another ad has the
// screen), "closed" (ok: watched to the end) and "reward" (once for every report of the reward, before
// "closed", or after it for a network set to report late). Main thread
// only; events are delivered from the engine's frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rl {
class Engine;
}

namespace rl::sdk {

struct NetworkSandbox {
    bool present = true;  // false: the game has no adapter for this network
    double fill = 1;      // chance that a load gets an ad
    double latency = 1;   // real seconds a load takes
    // The SDK reports the reward of a video watched to its end only after the video closed, at the
    // next frame (as real ones have been seen to), to whatever callbacks the ad object still has.
    bool late = false;
    // What one shown ad earns (the impression value the SDK reports, in USD); below 0: the
    // sandbox's `value`.
    double value = -1;
};

struct AdSandboxConfig {
    NetworkSandbox google, unity, facebook;
    bool complete = true;  // headless: a shown ad is watched to its end
    double duration = 3;   // headless: real seconds a shown full-screen ad stays up
    // How many times an SDK reports the reward of a video watched to its end: real ones have been
    // seen to report one reward twice.
    int rewards = 1;
    // What one shown ad earns, for every network that sets none of its own; 0: none reported.
    double value = 0;
};

// Reads "google.fill=0.5,unity.absent,facebook.latency=2,google.late,complete=0,duration=1,rewards=2"; an
// empty text gives the defaults. Sets `error` and returns nullopt for anything else.
std::optional<AdSandboxConfig> ParseAdSandbox(std::string_view text, std::string& error);

// A full-screen ad on the screen.
struct ShownAd {
    std::string network;  // "Google", "Unity", "Facebook"
    std::string kind;     // "interstitial", "skip", "rewarded"
};

class AdSandbox {
public:
    // Starts the sandbox afresh on `engine`: every SDK forgets its state, and the sandbox's events
    // are delivered once per frame from then on.
    static void Install(Engine& engine);
    static void Configure(const AdSandboxConfig& config);
    static const AdSandboxConfig& Config();
    // The settings of "Google", "Unity" or "Facebook" (the defaults for any other name).
    static const NetworkSandbox& Network(std::string_view network);

    // The full-screen ad being shown, if any.
    static std::optional<ShownAd> Showing();
    // Real seconds until the shown ad ends by itself (watched to its end, or not, as `complete`
    // says); 0 when none is shown.
    static double ShowingLeft();
    // Closes the shown ad now; false when none is shown.
    static bool CloseShowing(bool watchedToEnd);
    // Whether a network banner with an ad is on screen (a strip at the top).
    static bool BannerVisible();
    // The page (placement) the mediation asks ads for now; what the analytics events report.
    static void SetPlacement(std::string page);
    static const std::string& Placement();

    // Set by a presenter that closes shown ads itself, by CloseShowing; while unset, a shown ad
    // closes after `duration` (the test ad card, test_ad_view.h, counts that down, and its close
    // button closes the ad before its end, not watched to it).
    static inline std::function<void(const ShownAd&)> presenter;
};

}  // namespace rl::sdk
