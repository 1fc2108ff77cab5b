#pragma once
// What the mediation did and why, as the placement controller and the network adapters report it:
// the configuration the run took, when the networks were started, the last page requests with the
// chain each walked and the reason when nothing showed, every network's state and loads, and the
// rewarded videos with the callbacks their networks sent and the rewards the game was granted.
//
// The reason of a request is decided in one place, the controller's request itself, from what the
// adapters answer; the log only keeps it. Listeners (the debugger's overlay, analytics) hear every
// request and every video as it is recorded, and every load the adapters see begin and end. One log
// per run context, emptied when the framework is made.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Why a request showed an ad or not.
enum class Why {
    Shown,           // a network showed an ad
    AdsOff,          // ads are off in this run (version switch-off, initializeType -1, the device rule,
                     // or no configuration yet)
    ConsentPending,  // the player has not consented: the networks are not started
    Interval,        // the action's interval has not passed
    NoChain,         // the page's code walks no chain ("0", empty, or no action code)
    NotReady,        // no network of the chain had an ad ready (`networks` names them)
    VideoUp,         // the game asked while a full-screen ad was on the screen
    SwitchedOff,     // the action is switched off (loading page off, "apl", rewarded videos or banner off)
};
// "shown", "ads-off", "consent-pending", "interval", "no-chain", "not-ready", "video-up", "switched-off".
std::string_view WhyName(Why why);

// An ad network's SDK as its adapter reports it.
enum class SdkState { Absent, WaitingForConsent, Initialising, Ready, Failed };
// "absent", "waiting for consent", "initialising", "ready", "failed".
std::string_view SdkStateName(SdkState state);

// The loads of one ad kind of one network, as its adapter saw them.
struct AdKindStatus {
    std::string kind;      // "interstitial", "skip", "rewarded", "banner"
    bool loaded = false;   // an ad is loaded and could be shown now
    bool loading = false;  // a load is under way
    std::string last;      // the last load that ended: "loaded" or "failed"; empty before one ended
    double latency = -1;   // real seconds that load took
    std::string error;     // the failed load's message
    int loads = 0;         // loads asked for in the run
    int fills = 0;         // loads that got an ad
};

struct AdNetworkStatus {
    std::string network;  // "Google", "Unity", "Facebook"
    SdkState state = SdkState::Absent;
    std::string detail;  // why it is absent, waits or failed; empty otherwise
    std::string adapterVersion, sdkVersion;
    double initLatency = -1;  // real seconds from the adapter's initialisation to the SDK's being ready
    double initAt = -1;       // game clock of that initialisation
    std::vector<AdKindStatus> kinds;
};

// One network asked during a chain walk.
struct ChainStep {
    std::string network;
    bool present = true;  // false: its adapter is absent, and the walk ended here
    SdkState state = SdkState::Absent;
    bool ready = false;  // it had an ad of the kind loaded
    bool shown = false;  // it showed it
};

// One request for an ad: a page request, or one of the game's direct requests (a rewarded video,
// the direct and loading interstitials, the banner).
struct AdRequestRecord {
    std::int64_t seq = 0;
    double time = 0;      // game clock
    std::string request;  // "page", "rewarded", "direct", "loading", "banner"
    std::string at;       // the page name (or "Null") for a page request
    std::string code;     // the page's action code
    bool traced = false;  // traced as a `page` event (page requests past the gate are)
    bool acted = false;   // the action acted (as the `page` event says)
    Why why = Why::NoChain;
    std::string detail;                 // the reason in words
    std::vector<std::string> networks;  // not-ready: the networks of the chain that were not ready
    std::string kind, key;              // the chain walked ("interstitial", "skip", "rewarded"); empty: none
    std::vector<ChainStep> steps;
    std::string shown;  // the network that showed an ad
    std::string test;   // test mode's network, when every request went to it alone
};

// A rewarded video that a network showed (or a reward that arrived without one).
struct VideoRecord {
    std::int64_t seq = 0;
    double time = 0;  // game clock when it was shown
    std::string network;
    bool shown = true;      // false: a reward reported without a shown video (a plugin's event)
    int callbacks = 0;      // reports of its reward from the network
    int lateCallbacks = 0;  // of those, the ones that came after it closed
    int rewards = 0;        // rewards granted to the game for it (exactly one or none)
    bool closed = false;
    std::string result;  // how it closed where the network says: "finished", "skipped", "failed"
};

struct ConfigRecord {
    std::string source;   // "server", "cache" or "fallback"; empty until the configuration arrived
    std::string etag;     // the server's ETag of the text, or the kept one's
    int sno = 0;          // the text's own serial number (its sno section)
    std::string url;      // where it was asked for
    std::string problem;  // why the server's answer was not taken (empty when it was)
    double time = -1;     // game clock when it was parsed
    double realTime = -1;
    int lintWarnings = 0;
    std::size_t bytes = 0;
};

class MediationLog {
public:
    static constexpr std::size_t kRequests = 30;  // the requests kept
    static constexpr std::size_t kVideos = 30;

    // The run context's log.
    static MediationLog& Current();
    // Forgets everything (listeners stay).
    void Reset();

    // ---- recorded by the controller
    void SetConfig(ConfigRecord config);
    const ConfigRecord& config() const { return config_; }
    void NetworksStarted();                                          // the first time only
    double networksStartedAt() const { return networksStartedAt_; }  // game clock, -1 before
    // Which adapters the framework has (the others are absent from the deployment).
    void SetDeployed(bool google, bool unity, bool facebook);
    bool Deployed(std::string_view network) const;
    void AddRequest(AdRequestRecord record);
    // The newest first at the back; at most kRequests.
    const std::deque<AdRequestRecord>& requests() const { return requests_; }

    // ---- reported by the adapters
    void LoadStarted(std::string_view network, std::string_view kind);
    void LoadEnded(std::string_view network, std::string_view kind, bool filled, std::string_view error);
    // The loads of one kind, with `loaded` left for the adapter to fill.
    AdKindStatus Loads(std::string_view network, std::string_view kind) const;
    void VideoShown(std::string_view network);
    // The network reported the reward of its video (before the adapter decides whether to grant it).
    void VideoCallback(std::string_view network);
    // The game was granted a reward for the network's video.
    void RewardGranted(std::string_view network);
    void VideoClosed(std::string_view network, std::string_view result = {});
    const std::deque<VideoRecord>& videos() const { return videos_; }

    // Bumped by every change: a reader redraws only when it moved.
    std::uint64_t version() const { return version_; }

    // Listeners hear each record as it is made; the ids remove them again.
    using RequestListener = std::function<void(const AdRequestRecord&)>;
    using VideoListener = std::function<void(const VideoRecord&)>;
    // network, kind, op ("load", "loaded", "failed"), error
    using LoadListener =
        std::function<void(std::string_view, std::string_view, std::string_view, std::string_view)>;
    int OnRequest(RequestListener fn);
    int OnVideo(VideoListener fn);
    int OnLoad(LoadListener fn);
    void RemoveListener(int id);

private:
    struct KindLoads {
        double started = -1;  // real clock of the load under way
        AdKindStatus status;
    };
    VideoRecord& VideoOf(std::string_view network);
    void Changed(const VideoRecord& v);

    ConfigRecord config_;
    double networksStartedAt_ = -1;
    bool deployed_[3] = {true, true, true};
    std::deque<AdRequestRecord> requests_;
    std::deque<VideoRecord> videos_;
    std::map<std::string, KindLoads, std::less<>> loads_;  // "network/kind"
    std::int64_t seq_ = 0;
    std::uint64_t version_ = 0;
    int nextId_ = 0;
    std::vector<std::pair<int, RequestListener>> requestListeners_;
    std::vector<std::pair<int, VideoListener>> videoListeners_;
    std::vector<std::pair<int, LoadListener>> loadListeners_;
};

}  // namespace rl
