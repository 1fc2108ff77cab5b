#pragma once
// The placement controller: decides whether, when and from which network the game shows an ad.
// Its start-up routine fetches the ad configuration (or takes the shipped fallback), parses it,
// starts the promotion components, applies the device rule, switches on the network adapters and,
// once the player has consented, initialises the networks. During play a page request takes the
// page's action code from the configuration, applies its interval test and walks a priority chain of
// networks until one shows an ad. Lives for the whole run on the kept framework object.
//
// Traced: `config` {source: "server" | "cache" | "fallback", etag} when the text is parsed (etag: the
// server's ETag of the text, or the kept one's; null when there is none); `page` {at, code, acted,
// why} for every page request past the gate (`networks` with why "not-ready", `test` in test mode);
// `chain` {kind, key, shown} at the end of every chain walk (`test` in test mode).
//
// Every request (page requests, gated ones too, and the game's direct ones) is recorded in the run's
// MediationLog with its reason, decided here from what the adapters answer: why an ad showed or not.
//
// The controller and the adapters know nothing of the layer above them (the hub with the promotion
// pages, the facade): they tell it what happened through the listeners below, which that layer sets
// when its components are loaded and clears when they go.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdsSettings.h"
#include "ads/MediationLog.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace rl {

class JAdController : public Component {
public:
    enum class AdKind { Interstitial, SkipVideo, RewardedVideo };

    static inline Ref<JAdController> instance;
    std::shared_ptr<const JAdsSettings> settings;  // set up with the controller; not read here
    // Switches off every page ad, the loading and direct interstitials and the banner; set by the
    // configuration's version switch-off, never cleared during a run.
    static inline bool IsAdsdisable = false;
    std::string initializeType = "0";
    Ref<AdsDataHelperComponent> adsHelper;
    std::string imagePathUrl;
    std::string defaultServerData;  // the shipped fallback configuration text
    // The version name compared with the configuration's switch-off list; empty: this build's.
    std::string appVersion;
    // True once the device rule has passed at start-up.
    static inline bool shouldEnableAds = false;
    float lowestAndroidVersion = 5;
    std::string shouldShowAdcolony;
    int currentIVRCount = 1;
    double currentTime = 0;  // seconds left of the interval last tested (negative once passed)
    double previousTimeInterestitial = 0;
    double previousTimeSkipVideo = 0;
    double previousTimeRewardedOrIVR = 0;

    // The configuration has been parsed: the promotion components start from it.
    static inline std::function<void()> onConfiguration;
    // The device rule has passed: the ads root with the network adapters, and the services, switch on.
    static inline std::function<void()> onAdsEnabled;
    // A network has reported an earned rewarded video (the facade's hand-off to the game). While
    // nobody listens, no rewarded video is asked for.
    static inline std::function<void()> onRewardEarned;
    // What every adapter calls when its network reports an earned reward (`network`: whose video).
    static void RewardEarned(std::string_view network = {});

    // Forgets the run's static flags; the framework calls it when it is made.
    static void ResetRunState();

    void Awake() override;
    void Start() override;

    // A page request after a delay drawn uniformly from [xval, yval] seconds of game time.
    void ShowAd(const std::string& at, float xval, float yval);
    // A page request now: `at` is a page name or "Null".
    void ShowAd(std::string_view at);
    // Each returns whether it acted (its own switches let it through).
    bool ShowLoadingAds();
    bool ShowDirectAds();
    void ShowRewardedVideo();
    void ShowBanner();
    void HideBanner();
    void CreateBanner();
    void InitializeAdsAfterAgeSelection();
    void SetIVRTimer();
    void AddPushWoosh();

    // Walk the chain headed by the network key `id`; return whether a network showed an ad.
    bool ShowInterstitialWithPriority(std::string_view id);
    bool ShowSkipVideoWithPriority(std::string_view id);
    bool ShowRewardedVideoWithPriority(std::string_view id);

    // The device rule on an operating-system description: false only for an Android version that
    // can be read and is not above `lowest`.
    static bool ShouldEnableAds(std::string_view description, float lowest);

    // The start-up routine has taken the configuration component (requests pass the gate from then).
    bool configurationPresent() const { return adsHelper.get() != nullptr; }

    // Test mode: every chain is that one network alone ("Google", "Unity" or "Facebook"); empty: off.
    const std::string& testNetwork() const { return testNetwork_; }
    // Takes the network's name in any case; false for a name that is no network ("" turns it off).
    bool SetTestNetwork(std::string_view network);
    // The networks started after the player's consent (the first time, at the end of start-up or later).
    bool networksStarted() const { return networksStarted_; }

    // What a page code does, read from the action table: the chains it walks (an "ivr" cycle walks
    // three in turn), the interval it tests and whether it shows the banner.
    struct CodeWalks {
        bool action = false;          // the code names an action
        bool adcolony = false;        // it acts only when shouldShowAdcolony is "true"
        std::string interval;         // "interstitial", "video", or empty when it tests none
        bool banner = false;          // it shows the network banner
        bool rewardedSwitch = false;  // its rewarded walk is the rewarded-video request (under its switch)
        std::vector<std::pair<AdKind, std::string>> chains;  // kind and network key of each walk
    };
    static CodeWalks DescribeCode(std::string_view code, const Adstiming& timing);
    // The networks a chain headed by `key` asks, in order.
    static std::vector<std::string> ChainNetworks(std::string_view key);
    static const char* KindName(AdKind kind);  // "interstitial", "skip", "rewarded"

    // Every network as its adapter reports it (absent ones too), in the order Google, Unity, Facebook.
    static std::vector<AdNetworkStatus> NetworkStatuses();
    // "Google", "Unity" or "Facebook" for a name in any case; empty for any other.
    static std::string NetworkName(std::string_view name);

private:
    Routine StartUp();
    Routine DelayedShowAd(std::string at, double delay);
    Routine DelayedCreateBanner();
    void InitializeAds();
    bool AdsSwitchedOff() const;
    bool LoadingSwitchOn() const;  // the loading page's value is not "off" in any case
    bool RunCode(std::string_view at, const std::string& code);
    bool WalkChain(AdKind kind, std::string_view key);
    void CycleStep();

    // What a request would get, decided before it is carried out: the chain it walks and what each
    // network of it answers now. Sets the record's reason.
    void Decide(AdRequestRecord& r, AdKind kind, std::string_view key) const;
    void DecideAction(AdRequestRecord& r, int does, AdKind kind, std::string_view key) const;
    void DecideBanner(AdRequestRecord& r) const;
    void DecideRewarded(AdRequestRecord& r) const;
    // Traces the page request of `r` and keeps `r` as the request whose chain walks are recorded.
    void BeginRequest(AdRequestRecord& r);
    void EndRequest();
    // A request that walks its chain outside a page request (the game's direct ones).
    void Record(const char* request, AdKind kind, std::string_view key);

    std::string testNetwork_;
    bool networksStarted_ = false;
    // The requests being carried out, innermost last: a walk is recorded in the innermost.
    std::vector<AdRequestRecord*> requests_;
};

}  // namespace rl
