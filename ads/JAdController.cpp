/*
 * Turns page codes from the server's configuration into ad requests and records why each one
 * showed an ad or did not. Start runs a routine that picks a configuration text (server, kept copy
 * or shipped default), has it parsed, applies the device rule and then tries to start the
 * networks. A page request finds its code in the action table, may wait out an interval, gets a
 * predicted outcome and then walks a chain of networks. The Decide methods predict without showing
 * anything; WalkChain does the asking and corrects the record at the back of requests_, which must
 * be open by then to receive the result.
 */
#include "ads/JAdController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "ads/AdsConfigLint.h"
#include "ads/AdsConfigText.h"
#include "ads/ConfigCache.h"
#include "ads/JAds.h"
#include "ads/JFacebookAds.h"
#include "ads/JGoogleAds.h"
#include "ads/JUnityAds.h"
#include "ads/Stub.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/sdk/device.h"
#include "platform/store/store.h"
#include "redline_version.h"

namespace rl {
namespace {

// ---- the action table: what each page code does

enum class Gap { None, Interstitial, Video };  // the interval an action tests
// One value for each previousTime field of the controller that an action may test or stamp;
// TimerOf makes the link.
enum class Timer { None, Interstitial, SkipVideo, RewardedOrIVR };
enum class Does { Nothing, Chain, Cycle, DirectAds, LoadingAds, Banner, RewardedVideo };

// One row for each page code. RunCode uses gap and compared to find out whether the action may
// run, does to choose what runs, and reset to choose the timer it stamps. kind and key count only
// for Does::Chain; the other actions that walk a chain take their key from the configuration's
// timing.
struct Action {
    std::string_view code;
    // Picks the length of the wait, adsTiming.interstitial or adsTiming.video; None skips the
    // interval test.
    Gap gap = Gap::None;
    // The timer the wait is measured from. It must not be None when gap is set, because RunCode
    // dereferences what TimerOf returns for it.
    Timer compared = Timer::None;
    // May differ from compared: "c" tests Interstitial but stamps SkipVideo, so running it puts
    // off "u" and not the next "c". None, as in "f", leaves the timers as they were.
    Timer reset = Timer::None;
    bool resetFirst = false;     // the timer is reset before the ad is asked for
    bool needsAdcolony = false;  // acts only when shouldShowAdcolony is "true"
    Does does = Does::Nothing;
    JAdController::AdKind kind = JAdController::AdKind::Interstitial;
    // Only "Unity" and "Facebook" change the order of the walk; another key, such as "Applovin",
    // gets the order that starts with Google.
    std::string_view key;  // the chain's network key
};

using K = JAdController::AdKind;
// Codes are matched exactly and by case, so "ChartBoost" is a code and "chartboost" is not. Fields
// left out of a row keep the defaults of Action: "0" has no gap, no timers and does nothing.
constexpr std::array kActions{
    Action{"ad", Gap::Interstitial, Timer::Interstitial, Timer::Interstitial, false, false, Does::Chain,
           K::Interstitial, "Google"},
    Action{"apl", Gap::Interstitial, Timer::Interstitial, Timer::Interstitial, false, true, Does::Chain,
           K::Interstitial, "Applovin"},
    Action{"c", Gap::Interstitial, Timer::Interstitial, Timer::SkipVideo, false, false, Does::Chain,
           K::Interstitial, "Chartboost"},
    Action{"ui", Gap::Interstitial, Timer::RewardedOrIVR, Timer::RewardedOrIVR, false, false, Does::Chain,
           K::Interstitial, "Unity"},
    Action{"f", Gap::Interstitial, Timer::RewardedOrIVR, Timer::None, false, false, Does::Chain,
           K::Interstitial, "Facebook"},
    Action{"mv", Gap::Video, Timer::RewardedOrIVR, Timer::RewardedOrIVR, false, false, Does::Chain,
           K::SkipVideo, "Unity"},
    Action{"u", Gap::Video, Timer::SkipVideo, Timer::RewardedOrIVR, false, false, Does::Chain, K::SkipVideo,
           "Unity"},
    Action{"fr", Gap::Video, Timer::RewardedOrIVR, Timer::None, false, false, Does::Chain, K::RewardedVideo,
           "Facebook"},
    Action{"ivr", Gap::Interstitial, Timer::RewardedOrIVR, Timer::RewardedOrIVR, false, false, Does::Cycle},
    Action{"0"},
    Action{"Admob", Gap::None, Timer::None, Timer::None, false, false, Does::Chain, K::Interstitial,
           "Google"},
    Action{"ChartBoost", Gap::None, Timer::None, Timer::Interstitial, true, false, Does::Chain,
           K::Interstitial, "Chartboost"},
    Action{"AdColony", Gap::None, Timer::None, Timer::None, false, false, Does::Chain, K::Interstitial,
           "Adcolony"},
    Action{"DirectAds", Gap::None, Timer::None, Timer::None, false, false, Does::DirectAds},
    Action{"LoadingAds", Gap::None, Timer::None, Timer::None, false, false, Does::LoadingAds},
    Action{"Banner", Gap::None, Timer::None, Timer::None, false, false, Does::Banner},
    Action{"RewardedVideo", Gap::None, Timer::None, Timer::None, false, false, Does::RewardedVideo},
};

// The configuration's checks know the codes by this list.
constexpr bool SameCodes() {
    // The sizes are compared first so that the loop cannot index past the end of the shorter list.
    if (kActions.size() != adsconfig::kActionCodes.size()) return false;
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (kActions[i].code != adsconfig::kActionCodes[i]) return false;
    return true;
}
// Adding, removing or moving a row without the same change to kActionCodes stops the build here.
static_assert(SameCodes(), "every action has its code in adsconfig::kActionCodes, in the same order");

// Returns a pointer into the constant table, so it stays valid for the whole run. An unknown code
// gives null, and so does an empty one, since no row has an empty code.
const Action* FindAction(std::string_view code) {
    auto it =
        std::find_if(kActions.begin(), kActions.end(), [code](const Action& a) { return a.code == code; });
    return it == kActions.end() ? nullptr : &*it;
}

// Hands out the address of the field and not its value, because RunCode both reads a timer to test
// the wait and writes to it to start a new one.
double* TimerOf(JAdController& c, Timer t) {
    switch (t) {
        case Timer::Interstitial:
            return &c.previousTimeInterestitial;
        case Timer::SkipVideo:
            return &c.previousTimeSkipVideo;
        case Timer::RewardedOrIVR:
            return &c.previousTimeRewardedOrIVR;
        case Timer::None:
            break;
    }
    // Timer::None ends up here, so a caller that passes an action's reset has to test for null.
    return nullptr;
}

// ---- priority chains

enum class Network { Google, Unity, Facebook };

// The key's own network leads, and Google comes before whichever others remain. "Unity" gives
// Unity, Google, Facebook.
std::array<Network, 3> ChainOrder(std::string_view key) {
    if (key == "Facebook") return {Network::Facebook, Network::Google, Network::Unity};
    if (key == "Unity") return {Network::Unity, Network::Google, Network::Facebook};
    return {Network::Google, Network::Unity, Network::Facebook};
}

// Facebook leaves the switch and is named after it, so each path returns a value without a default
// label that would hide a newly added network from the compiler's warnings.
const char* NameOf(Network n) {
    switch (n) {
        case Network::Google:
            return "Google";
        case Network::Unity:
            return "Unity";
        case Network::Facebook:
            break;
    }
    return "Facebook";
}

// These names go into the records and the trace as they are; note that SkipVideo is written
// "skip".
const char* NameOf(JAdController::AdKind k) {
    switch (k) {
        case K::Interstitial:
            return "interstitial";
        case K::SkipVideo:
            return "skip";
        case K::RewardedVideo:
            break;
    }
    return "rewarded";
}

// Needs the exact spelling, which SetTestNetwork provides by storing only what NetworkName
// returns. An empty name gives nullopt, and Order then falls back to the key.
std::optional<Network> NetworkOf(std::string_view name) {
    if (name == "Google") return Network::Google;
    if (name == "Unity") return Network::Unity;
    if (name == "Facebook") return Network::Facebook;
    return std::nullopt;
}

// The networks a chain asks, in order: test mode's one network alone, else the key's order.
std::vector<Network> Order(std::string_view key, const std::string& test) {
    // In test mode the key has no effect: with "Unity" as test network, a chain keyed "Facebook"
    // asks Unity and nobody else.
    if (auto n = NetworkOf(test)) return {*n};
    const auto order = ChainOrder(key);
    return {order.begin(), order.end()};
}

// What one network's adapter answers before it is asked: nullopt when the adapter is absent.
struct Readiness {
    SdkState state = SdkState::Absent;
    bool ready = false;
};
// Reads an adapter's state without asking for an ad. Nullopt and a Readiness that is not ready
// mean different things to a walk: the first ends it, the second lets it go on to the next
// network.
std::optional<Readiness> Query(Network n, K kind) {
    switch (n) {
        case Network::Google:
            if (JGoogleAds* g = JGoogleAds::instance.alive())
                return Readiness{g->Status().state, g->IsReady(kind)};
            return std::nullopt;
        case Network::Unity:
            if (JUnityAds* u = JUnityAds::instance.alive())
                return Readiness{u->Status().state, u->IsReady(kind)};
            return std::nullopt;
        case Network::Facebook:
            break;
    }
    if (JFacebookAds* f = JFacebookAds::instance.alive())
        return Readiness{f->Status().state, f->IsReady(kind)};
    return std::nullopt;
}

// A full-screen ad has the screen: no network can show another now.
bool ScreenHeld() {
    return sdk::AdSandbox::Showing().has_value();
}

// Rounds up, so a wait with 0.2 seconds left reads "1 s" and never "0 s" while the action is still
// being refused.
std::string Seconds(double s) {
    return std::to_string(static_cast<long long>(std::ceil(s))) + " s";
}

// The reason of a walk that showed nothing, from its steps.
void NothingShown(AdRequestRecord& r) {
    // Drops the networks of an earlier prediction, since the same record passes through here again
    // when a walk does not deliver the ad that was foreseen. r.steps must already hold the walk to
    // be explained.
    r.networks.clear();
    if (ScreenHeld()) {
        r.why = Why::VideoUp;
        const auto shown = sdk::AdSandbox::Showing();
        // The value is dereferenced without a test of its own because ScreenHeld has just found
        // one.
        r.detail = "asked while " + shown->network + "'s " + shown->kind + " ad was on the screen";
        return;
    }
    r.why = Why::NotReady;
    for (const ChainStep& st : r.steps)
        if (!st.shown) r.networks.push_back(st.network);
    r.detail.clear();
    // Builds one phrase for each step. Google in state Ready but without an ad, followed by a
    // missing Unity adapter, gives "Google had none ready, Unity absent (the walk ends there)".
    for (const ChainStep& st : r.steps) {
        r.detail += r.detail.empty() ? "" : ", ";
        r.detail += st.network +
                    (st.present ? (st.state == SdkState::Ready ? " had none ready"
                                                               : " " + std::string(SdkStateName(st.state)))
                                : " absent (the walk ends there)");
    }
    if (r.steps.empty()) r.detail = "the chain has no network";
}

// Asks one network for an ad of the kind; nullopt when its adapter is absent.
std::optional<bool> Ask(Network n, K kind) {
    // The result has three meanings for WalkChain: nullopt ends the walk, false moves on to the
    // next network, and true ends it with an ad.
    switch (n) {
        case Network::Google: {
            JGoogleAds* g = JGoogleAds::instance.alive();
            if (!g) return std::nullopt;
            if (kind == K::Interstitial) return g->ShowInterstitialAd();
            if (kind == K::SkipVideo) return g->ShowSkipVideo();
            return g->ShowRewardedVideo();
        }
        case Network::Unity: {
            JUnityAds* u = JUnityAds::instance.alive();
            if (!u) return std::nullopt;
            if (kind == K::Interstitial) return u->ShowInterstitialAd();
            if (kind == K::SkipVideo) return u->ShowSkipVideoAd();
            return u->ShowRewardedVideo();
        }
        case Network::Facebook:
            break;
    }
    JFacebookAds* f = JFacebookAds::instance.alive();
    if (!f) return std::nullopt;
    // The network has no skippable video: its interstitial stands in.
    if (kind == K::RewardedVideo) return f->ShowRewardedVideo();
    return f->ShowInterstitialAd();
}

// ---- the device rule

std::string RemoveAll(std::string s, std::string_view what) {
    // The argument "what" must not be empty: find would return the same position each time, erase
    // would remove nothing, and the loop would not end.
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos))
        s.erase(pos, what.size());
    return s;
}

// Accepts a text only when all of it is one number, after white space at both ends and one leading
// plus sign are dropped. "4.4" is read as 4.4; "4.4.2" is refused because ".2" is left over, and
// "1e3" because the fixed format takes no exponent.
std::optional<double> ReadDecimal(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // std::from_chars understands a minus sign but not a plus, so the plus has to go first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // The test with isfinite is needed because from_chars also reads "inf" and "nan" as numbers.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Calls a listener of the layer above, if one is set (a copy: the listener may replace itself).
void Tell(const std::function<void()>& listener) {
    if (!listener) return;
    auto fn = listener;
    fn();
}

}  // namespace

// The grant is logged before the listener is called. An empty network name marks a reward that no
// network gave, and it is logged as "game".
void JAdController::RewardEarned(std::string_view network) {
    MediationLog::Current().RewardGranted(network.empty() ? std::string_view("game") : network);
    Tell(onRewardEarned);
}

// With shouldEnableAds false, Blocked refuses requests with AdsOff and InitializeAds does nothing,
// until StartUp passes the device rule again.
void JAdController::ResetRunState() {
    IsAdsdisable = false;
    shouldEnableAds = false;
    MediationLog::Current().Reset();
}

// Maps a name in any mix of cases to the spelling NetworkOf expects: "UNITY" becomes "Unity". An
// unknown name gives an empty string, which SetTestNetwork takes as a refusal.
std::string JAdController::NetworkName(std::string_view name) {
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "google") return "Google";
    if (lower == "unity") return "Unity";
    if (lower == "facebook") return "Facebook";
    return {};
}

// An empty name turns test mode off. An unknown one returns false and leaves the current test
// network in force.
bool JAdController::SetTestNetwork(std::string_view network) {
    if (network.empty()) {
        testNetwork_.clear();
        return true;
    }
    std::string name = NetworkName(network);
    if (name.empty()) return false;
    testNetwork_ = std::move(name);
    return true;
}

// Describes from the table what a code can lead to, without touching timers, the cycle's count or
// the networks. An unknown code returns the CodeWalks as constructed.
JAdController::CodeWalks JAdController::DescribeCode(std::string_view code, const Adstiming& timing) {
    CodeWalks w;
    const Action* a = FindAction(code);
    if (!a) return w;
    w.action = true;
    w.adcolony = a->needsAdcolony;
    w.interval = a->gap == Gap::Interstitial ? "interstitial" : a->gap == Gap::Video ? "video" : "";
    switch (a->does) {
        case Does::Chain:
            w.chains.emplace_back(a->kind, std::string(a->key));
            break;
        // All three chains are listed because the one that runs next depends on currentIVRCount,
        // which is not looked at here.
        case Does::Cycle:
            w.chains.emplace_back(AdKind::Interstitial, timing.priorityInt);
            w.chains.emplace_back(AdKind::SkipVideo, timing.priorityVideo);
            w.chains.emplace_back(AdKind::RewardedVideo, timing.priorityReward);
            // One of the cycle's steps goes through ShowRewardedVideo, so the configuration's
            // rewarded-video switch applies to this code too.
            w.rewardedSwitch = true;
            break;
        case Does::DirectAds:
        case Does::LoadingAds:
            w.chains.emplace_back(AdKind::Interstitial, timing.priorityInt);
            break;
        case Does::RewardedVideo:
            w.chains.emplace_back(AdKind::RewardedVideo, timing.priorityReward);
            w.rewardedSwitch = true;
            break;
        case Does::Banner:
            w.banner = true;
            break;
        case Does::Nothing:
            break;
    }
    return w;
}

// Uses ChainOrder and not Order, so the answer is the key's full order even while a test network
// is set.
std::vector<std::string> JAdController::ChainNetworks(std::string_view key) {
    std::vector<std::string> out;
    for (Network n : ChainOrder(key)) out.emplace_back(NameOf(n));
    return out;
}

const char* JAdController::KindName(AdKind kind) {
    return NameOf(kind);
}

// Gives an entry for each network in a fixed order, with or without an adapter. A living adapter
// reports for itself; for the others a reason is worked out here.
std::vector<AdNetworkStatus> JAdController::NetworkStatuses() {
    std::vector<AdNetworkStatus> out;
    const MediationLog& log = MediationLog::Current();
    for (Network n : {Network::Google, Network::Unity, Network::Facebook}) {
        AdNetworkStatus s;
        if (n == Network::Google && JGoogleAds::instance.alive()) s = JGoogleAds::instance->Status();
        if (n == Network::Unity && JUnityAds::instance.alive()) s = JUnityAds::instance->Status();
        if (n == Network::Facebook && JFacebookAds::instance.alive()) s = JFacebookAds::instance->Status();
        // The name is still empty when no adapter was alive to fill in the status.
        if (s.network.empty()) {
            s.network = NameOf(n);
            s.state = SdkState::Absent;
            // The order of these tests matters. shouldEnableAds is also false before the
            // configuration has arrived, so testing it ahead of the source would blame the device
            // rule for a start-up that is still going on.
            if (!log.Deployed(s.network))
                s.detail = "this deployment has no adapter for it";
            else if (log.config().source.empty())
                s.detail = "its adapter is switched on once the configuration has arrived";
            else if (!shouldEnableAds)
                s.detail = "the device rule switched the ad networks off";
            else
                s.detail = "its adapter is not loaded";
        }
        out.push_back(std::move(s));
    }
    return out;
}

void JAdController::Awake() {
    instance = this;
    // The device screen must not dim while the game runs; the platform has no such switch yet.
    Stub("Screen.sleepTimeout NeverSleep");
}

void JAdController::Start() {
    StartCoroutine(StartUp());
}

// ---- start-up

Routine JAdController::StartUp() {
    adsHelper = AdsDataHelperComponent::instance;
    DontDestroyOnLoad(&gameObject());
    imagePathUrl = JAds::imagePathUrl;

    // Locals that live across a wait stay at the routine's top level (GCC 12 mishandles block-scoped
    // ones in coroutines).
    std::string text;
    // Stays "fallback" unless one of the branches below accepts a text; the choice between the
    // kept and the shipped configuration depends on that.
    const char* source = "fallback";
    std::string etag;
    std::string problem;  // why the server's answer was not taken
    // The last good configuration, when the deployment keeps one: the server is asked whether it is
    // still current, and it stands in when the server cannot be reached.
    const std::optional<CachedConfig> cached =
        JAds::configCache ? ConfigCache::Load(JAds::appId) : std::nullopt;
    Http::Fields headers;
    // A kept text without an ETag cannot be checked for being current, so the full configuration
    // is requested, but that text can still stand in if the request fails.
    if (cached && !cached->etag.empty()) headers.emplace_back("If-None-Match", cached->etag);
    // The client's time limits end a request that never gets an answer, so this wait ends too.
    HttpRequest request = Http::PostForm(JAds::xmlUrlAndroid, {{"appid", JAds::appId}}, std::move(headers));
    while (!request.Done()) co_await NextFrame{};
    // Tested first because a 304 carries no body: the kept text is the answer. The test for a kept
    // ETag repeats the condition under which If-None-Match was sent, as a 304 has no meaning
    // without it.
    if (const HttpResponse& reply = request.Response();
        reply.status == 304 && cached && !cached->etag.empty()) {
        text = cached->text;
        source = "cache";
        etag = cached->etag;
    } else if (!reply.ok) {
        // The client's own error text comes first; without one the status is named, as in "HTTP
        // error 503".
        problem = reply.error.empty() ? "HTTP error " + std::to_string(reply.status) : reply.error;
        Debug::Log(problem + ": " + JAds::xmlUrlAndroid);
    } else if (!adsconfig::HasConfigurationShape(reply.body)) {
        // A 2xx reply without the configuration's shape (a captive portal's page, an empty 204)
        // would leave the run with no page codes, no banner and no rewarded video.
        problem = "not a configuration (" + std::to_string(reply.body.size()) + " bytes)";
        Debug::Log("not a configuration: " + JAds::xmlUrlAndroid + ", " + std::to_string(reply.body.size()) +
                   " bytes");
    } else {
        text = reply.body;
        source = "server";
        etag = reply.Header("ETag");
        // Only a reply that passed the shape test gets here, so a captive portal's page cannot
        // replace the last good copy.
        if (JAds::configCache) ConfigCache::Save(JAds::appId, text, etag);
    }
    // source is a plain char pointer, and the string_view makes this compare the text and not the
    // addresses. A kept copy used here is labelled "cache" just as after a 304; the two differ in
    // problem, which is empty after a 304.
    if (std::string_view(source) == "fallback" && cached) {
        Debug::Log("using the kept configuration");
        text = cached->text;
        source = "cache";
        etag = cached->etag;
    } else if (std::string_view(source) == "fallback") {
        Debug::Log("using the shipped configuration");
        text = defaultServerData;
    }

    // Starts the interstitial wait now: with adsTiming.interstitial at 30, the codes "ad", "apl"
    // and "c" cannot act in the first 30 seconds from here unless a later write moves this timer.
    previousTimeInterestitial = Time::time();
    // Fetched again because frames have passed since the first look-up, and the component may have
    // appeared or gone in the meantime.
    adsHelper = AdsDataHelperComponent::instance;
    if (AdsDataHelperComponent* helper = adsHelper.alive()) {
        helper->config.Initialize(text, appVersion.empty() ? std::string_view(REDLINE_VERSION) : appVersion,
                                  IsAdsdisable);
        // A missing ETag is traced as null, which keeps it apart from a real value.
        if (etag.empty())
            Trace::Emit("config", {{"source", source}, {"etag", nullptr}});
        else
            Trace::Emit("config", {{"source", source}, {"etag", etag}});
        MediationLog::Current().SetConfig({.source = source,
                                           .etag = etag,
                                           .sno = helper->config.sno,
                                           .url = JAds::xmlUrlAndroid,
                                           .problem = problem,
                                           .time = Time::time(),
                                           .realTime = Time::realtimeSinceStartup(),
                                           .lintWarnings = static_cast<int>(LintAdsConfigFields(text).size()),
                                           .bytes = text.size()});
    }

    // The promotion components start from the parsed configuration.
    Tell(onConfiguration);

    // Ending here leaves shouldEnableAds false: the ads listener is not told, no banner is created
    // and no network starts, though the configuration has been parsed and its listener called.
    if (!ShouldEnableAds(sdk::Device::OperatingSystem(), lowestAndroidVersion)) co_return;
    shouldEnableAds = true;
    // The ads root holds the network adapters, and the services come up with the ads: they become
    // present only now.
    Tell(onAdsEnabled);
    // Runs as a routine of its own, so its wait does not hold back InitializeAds.
    StartCoroutine(DelayedCreateBanner());
    // Has to follow both the flag and the listener: it returns at once while shouldEnableAds is
    // false, and it initialises only adapters that are alive by then.
    InitializeAds();
}

Routine JAdController::DelayedCreateBanner() {
    co_await WaitForSeconds(0.4);
    CreateBanner();
}

// Reads the system version from the text before the first slash. "Android OS 4.4.2 / API-19"
// becomes "4.4.2" once the name and the spaces are removed, is cut to "4.4", and 4.4 is then
// compared with the lowest version.
bool JAdController::ShouldEnableAds(std::string_view description, float lowest) {
    std::string piece(description.substr(0, description.find('/')));
    Debug::Log(piece);
    if (piece.find("Android OS") != std::string::npos) {
        piece = RemoveAll(RemoveAll(piece, "Android OS"), " ");
        Debug::Log(piece);
        // ReadDecimal takes no second dot, so longer versions are cut to three characters: "8.1.0"
        // becomes "8.1". Four characters or fewer, such as "10.1", stay whole.
        if (piece.size() > 4) {
            piece.resize(3);
            Debug::Log(piece);
        }
    }
    const auto number = ReadDecimal(piece);
    // A text that does not come down to a number, such as the name of a desktop system, leaves the
    // ads enabled.
    if (!number) return true;
    Debug::Log("Version Code found " + piece);
    // The comparison is strict: with a lowest version of 5, a device read as 5 is refused and one
    // read as 5.1 is accepted.
    return *number > lowest;
}

// Consent is read from PlayerPrefs on each call, so a call that came too early does nothing and
// can be repeated once the player has accepted.
void JAdController::InitializeAds() {
    if (PlayerPrefs::GetInt("IsAccepted") <= 0 || !shouldEnableAds) return;
    // Says that consent and the device rule were passed, not that an adapter exists. Blocked stops
    // refusing from here on, and a missing adapter then shows up as a step of the chain.
    networksStarted_ = true;
    MediationLog::Current().NetworksStarted();
    if (JUnityAds* u = JUnityAds::instance.alive()) u->Initialize();
    if (JGoogleAds* g = JGoogleAds::instance.alive()) g->InitializeAll();
    if (JFacebookAds* f = JFacebookAds::instance.alive()) f->InitializeAll();
}

// For consent given after start-up, when StartUp's own call has already returned without starting
// anything. The same tests apply, so calling it early has no effect.
void JAdController::InitializeAdsAfterAgeSelection() {
    InitializeAds();
}

// ---- page requests

void JAdController::ShowAd(const std::string& at, float xval, float yval) {
    StartCoroutine(DelayedShowAd(at, Random::Range(xval, yval)));
}

// Takes the page name by value: the routine resumes after the caller has returned, when a
// reference to the caller's string could be dangling.
Routine JAdController::DelayedShowAd(std::string at, double delay) {
    co_await WaitForSeconds(delay);
    ShowAd(std::string_view(at));
}

// Guards page, loading and direct requests. The banner methods test IsAdsdisable alone, so an
// initializeType of "-1" does not stop them.
bool JAdController::AdsSwitchedOff() const {
    return IsAdsdisable || initializeType == "-1";
}

// ---- the reason of a request, decided before it is carried out

void JAdController::Decide(AdRequestRecord& r, AdKind kind, std::string_view key) const {
    // Goes through the same networks as WalkChain and stops at the same places, but judges by
    // readiness and by whether the screen is free. A change to the rules of one walk belongs in
    // the other too, or predictions drift from results.
    r.kind = NameOf(kind);
    r.key = std::string(key);
    r.test = testNetwork_;
    r.steps.clear();
    const bool held = ScreenHeld();
    for (Network n : Order(key, testNetwork_)) {
        ChainStep st;
        st.network = NameOf(n);
        const auto answer = Query(n, kind);
        if (!answer) {
            st.present = false;
            r.steps.push_back(st);
            break;  // an absent adapter ends the walk
        }
        st.state = answer->state;
        st.ready = answer->ready;
        // A ready network does not count while another ad holds the screen; the walk then runs on
        // to its end and NothingShown reports VideoUp.
        st.shown = st.ready && !held;
        r.steps.push_back(st);
        if (st.shown) {
            r.why = Why::Shown;
            r.shown = st.network;
            r.networks.clear();
            r.detail = r.kind + " from " + st.network;
            return;
        }
    }
    NothingShown(r);
}

// The reasons that hold whatever the chain: the device rule, then consent.
static bool Blocked(AdRequestRecord& r, bool networksStarted) {
    // Fills in why and detail only when it returns true. On false the record is untouched, and the
    // caller goes on to work out the outcome.
    if (!JAdController::shouldEnableAds) {
        r.why = Why::AdsOff;
        r.detail = "the device rule switched the ad networks off (" + sdk::Device::OperatingSystem() + ")";
        return true;
    }
    if (!networksStarted) {
        r.why = Why::ConsentPending;
        r.detail = "the player has not consented: the networks are not started";
        return true;
    }
    return false;
}

// The first three tests match the conditions of ShowRewardedVideo and have to change together with
// them. The configuration comes first because the later branches read adsHelper->config.
void JAdController::DecideRewarded(AdRequestRecord& r) const {
    if (!configurationPresent()) {
        r.why = Why::AdsOff;
        r.detail = "the configuration has not arrived yet";
    } else if (!adsHelper->config.showRewardedVideo) {
        r.why = Why::SwitchedOff;
        r.detail = "the configuration's rewarded-video switch is off";
    } else if (!onRewardEarned || !AdsDataHelperComponent::instance.alive()) {
        r.why = Why::SwitchedOff;
        r.detail = "nothing in the game takes a reward";
    } else if (!Blocked(r, networksStarted_)) {
        Decide(r, AdKind::RewardedVideo, adsHelper->config.adsTiming.priorityReward);
    }
}

// Expects the configuration to be present, since it reads adsHelper->config at once. The empty
// branch has nothing to add, because Blocked has already written the reason.
void JAdController::DecideBanner(AdRequestRecord& r) const {
    r.kind = "banner";
    if (!adsHelper->config.showBanner || IsAdsdisable) {
        r.why = Why::SwitchedOff;
        r.detail = "the configuration's banner switch is off";
    } else if (Blocked(r, networksStarted_)) {
    } else if (!JGoogleAds::instance.alive()) {
        r.why = Why::NotReady;
        r.networks = {"Google"};
        r.steps = {ChainStep{.network = "Google", .present = false}};
        r.detail = "only Google shows banners, and its adapter is absent";
    } else {
        // Shown means here that the banner will be asked for; whether one appears is not known at
        // this point.
        r.why = Why::Shown;
        r.shown = "Google";
        r.detail = "the banner is asked for from Google";
    }
}

// What an action that acts (or would act, past its interval) leads to.
void JAdController::DecideAction(AdRequestRecord& r, int does, AdKind kind, std::string_view key) const {
    // The action arrives as an int because Does is local to this source, so the class declaration
    // cannot name it. The configuration must be present.
    const Adstiming& timing = adsHelper->config.adsTiming;
    switch (static_cast<Does>(does)) {
        case Does::Nothing:
            r.why = Why::NoChain;
            r.detail = "the code \"" + r.code + "\" shows nothing";
            return;
        case Does::Chain:
            if (!Blocked(r, networksStarted_)) Decide(r, kind, key);
            return;
        case Does::Cycle:
            // Looks at the count without moving it, as CycleStep advances it only afterwards. The
            // mapping has to match CycleStep: 3 is rewarded, 2 is the skippable video, and other
            // values are the interstitial.
            if (currentIVRCount == 3) {
                DecideRewarded(r);
            } else if (!Blocked(r, networksStarted_)) {
                if (currentIVRCount == 2)
                    Decide(r, AdKind::SkipVideo, timing.priorityVideo);
                else
                    Decide(r, AdKind::Interstitial, timing.priorityInt);
            }
            return;
        case Does::DirectAds:
            if (!Blocked(r, networksStarted_)) Decide(r, AdKind::Interstitial, timing.priorityInt);
            return;
        case Does::LoadingAds:
            if (!LoadingSwitchOn()) {
                r.why = Why::SwitchedOff;
                r.detail = "the loading page is switched off";
            } else if (!Blocked(r, networksStarted_)) {
                Decide(r, AdKind::Interstitial, timing.priorityInt);
            }
            return;
        case Does::Banner:
            DecideBanner(r);
            return;
        case Does::RewardedVideo:
            DecideRewarded(r);
            return;
    }
}

// Must be paired with EndRequest before r goes out of scope, as only its address is kept. The page
// trace is written before the action runs, so its reason is the prediction and it comes ahead of
// the chain's trace.
void JAdController::BeginRequest(AdRequestRecord& r) {
    if (r.traced) {
        std::vector<TraceField> fields{
            {"at", r.at}, {"code", r.code}, {"acted", r.acted}, {"why", std::string(WhyName(r.why))}};
        if (r.why == Why::NotReady) fields.emplace_back("networks", r.networks);
        if (!testNetwork_.empty()) fields.emplace_back("test", testNetwork_);
        Trace::Emit("page", std::move(fields));
    }
    requests_.push_back(&r);
}

// Closes the request opened last. The record is moved out of the caller's variable, so the caller
// must not read it afterwards.
void JAdController::EndRequest() {
    if (requests_.empty()) return;
    AdRequestRecord r = std::move(*requests_.back());
    requests_.pop_back();
    MediationLog::Current().AddRequest(std::move(r));
}

// For a loading or direct request made outside a page. The chain is walked even when Blocked gave
// a reason; if a network shows an ad all the same, WalkChain replaces that reason.
void JAdController::Record(const char* request, AdKind kind, std::string_view key) {
    AdRequestRecord r;
    r.request = request;
    r.time = Time::time();
    if (!Blocked(r, networksStarted_)) Decide(r, kind, key);
    BeginRequest(r);
    WalkChain(kind, key);
    EndRequest();
}

// ---- page requests

void JAdController::ShowAd(std::string_view at) {
    // The networks report their requests, fills and shows for the page that asked last.
    sdk::AdSandbox::SetPlacement(std::string(at));
    if (AdsSwitchedOff() || !configurationPresent()) {
        Debug::Log("Can't show ads");
        // Refused before any action: recorded, not traced as a page.
        AdRequestRecord r;
        r.request = "page";
        r.at = std::string(at);
        r.time = Time::time();
        r.why = Why::AdsOff;
        if (IsAdsdisable)
            r.detail = "the configuration switches off every ad of this version";
        else if (initializeType == "-1")
            r.detail = "the deployment's initializeType \"-1\" switches page ads off";
        else
            r.detail = "the configuration has not arrived yet";
        MediationLog::Current().AddRequest(std::move(r));
        return;
    }
    // The reads of adsHelper->config here and in RunCode rely on configurationPresent having just
    // held.
    const AdsPages& pages = adsHelper->config.adsPages;
    // This page's text is an on/off switch and not an action code, so it does not go through the
    // table.
    if (at == "loading") {
        AdRequestRecord r;
        r.request = "page";
        r.at = "loading";
        r.code = pages.loading;
        r.time = Time::time();
        r.traced = true;
        r.acted = LoadingSwitchOn();
        DecideAction(r, static_cast<int>(Does::LoadingAds), AdKind::Interstitial, {});
        // Puts the device rule's reason over a "switched off" from DecideAction, the same
        // precedence RunCode gets by testing the device first.
        if (!shouldEnableAds) Blocked(r, networksStarted_);
        BeginRequest(r);
        ShowLoadingAds();
        EndRequest();
        return;
    }
    // This name runs "ad" without looking at the configuration's pages; the interval of "ad" still
    // applies.
    if (at == "Null") {
        RunCode(at, "ad");
        return;
    }
    // A name that AdsPageCode does not know shows nothing and leaves no record.
    if (const std::string* page = AdsPageCode(pages, at)) {
        const std::string code = *page;  // a copy: the action runs on after it
        RunCode(at, code);
        return;
    }
}

// Settles whether the action may run, predicts the outcome, opens the record, runs the action and
// closes the record. The result tells whether the action ran, not whether an ad appeared.
bool JAdController::RunCode(std::string_view at, const std::string& code) {
    const Action* a = FindAction(code);
    bool acts = a != nullptr;
    const bool adcolonyOff = acts && a->needsAdcolony && shouldShowAdcolony != "true";
    if (adcolonyOff) acts = false;
    bool held = false;  // by the interval
    if (acts && a->gap != Gap::None) {
        const Adstiming& timing = adsHelper->config.adsTiming;
        const double interval = a->gap == Gap::Interstitial ? timing.interstitial : timing.video;
        // Seconds still to wait. With the timer at 100, an interval of 30 and the time at 110, 20
        // remain and the action is refused; at 130 the result is 0 and it runs.
        currentTime = *TimerOf(*this, a->compared) + interval - Time::time();
        acts = currentTime <= 0;
        held = !acts;
    }
    // ShowLoadingAds tests this switch as well, but r.acted has to be right before the page is
    // traced.
    if (acts && a->does == Does::LoadingAds) acts = LoadingSwitchOn();

    // The reason, the most lasting first: the device, the code, the switches, consent, the interval,
    // and then what the chain's networks answer now.
    AdRequestRecord r;
    r.request = "page";
    r.at = std::string(at);
    r.code = code;
    r.time = Time::time();
    r.traced = true;
    r.acted = acts;
    if (!shouldEnableAds) {
        Blocked(r, networksStarted_);
    } else if (!a) {
        // A null action has to be dealt with by this branch, since the last one dereferences it.
        r.why = Why::NoChain;
        r.detail = code.empty() ? "the page has no code" : "\"" + code + "\" is no action code";
    } else if (adcolonyOff) {
        r.why = Why::SwitchedOff;
        r.detail = "\"apl\" acts only when the deployment's shouldShowAdcolony is \"true\"";
    } else {
        DecideAction(r, static_cast<int>(a->does), a->kind, a->key);
        // These reasons would still refuse the request after the wait is over, so they win over
        // the interval. A held "ad" without consent is recorded as ConsentPending and not as
        // Interval.
        const bool lasting = r.why == Why::NoChain || r.why == Why::SwitchedOff || r.why == Why::AdsOff ||
                             r.why == Why::ConsentPending;
        if (held && !lasting) {
            r.why = Why::Interval;
            r.networks.clear();
            r.steps.clear();  // no network is asked
            r.shown.clear();
            r.detail = "the interval has " + Seconds(currentTime) + " to go";
        }
    }
    BeginRequest(r);
    if (!acts) {
        EndRequest();
        return false;
    }

    // Null for actions without a reset timer, such as "f" and "fr", hence the tests before each
    // write.
    double* reset = TimerOf(*this, a->reset);
    // Only "ChartBoost" takes this path; its timer holds the moment before the chain was walked.
    if (reset && a->resetFirst) *reset = Time::time();
    switch (a->does) {
        case Does::Chain:
            WalkChain(a->kind, a->key);
            break;
        case Does::Cycle:
            CycleStep();
            break;
        case Does::DirectAds:
            ShowDirectAds();
            break;
        case Does::LoadingAds:
            ShowLoadingAds();
            break;
        case Does::Banner:
            ShowBanner();
            break;
        case Does::RewardedVideo:
            ShowRewardedVideo();
            break;
        case Does::Nothing:
            break;
    }
    // Whether a network found an ad does not matter: the timer is reset all the same.
    if (reset && !a->resetFirst) *reset = Time::time();
    EndRequest();
    return true;
}

// Steps through interstitial, skippable video and rewarded video and starts again; a count of 0 is
// treated as 1. The count moves on whether or not an ad was shown, so a network without an ad
// cannot block the cycle.
void JAdController::CycleStep() {
    const Adstiming& timing = adsHelper->config.adsTiming;
    switch (currentIVRCount) {
        case 2:
            ShowSkipVideoWithPriority(timing.priorityVideo);
            currentIVRCount = 3;
            break;
        case 3:
            // Goes through ShowRewardedVideo and not straight to the chain, so the configuration's
            // switch and the reward listener are tested. RunCode's request is open, so no second
            // record is made.
            ShowRewardedVideo();
            currentIVRCount = 1;
            break;
        default:  // 1, and 0
            ShowInterstitialWithPriority(timing.priorityInt);
            currentIVRCount = 2;
            break;
    }
}

// Only "off", in any mix of cases, switches the page off; any other text, an empty one included,
// counts as on.
bool JAdController::LoadingSwitchOn() const {
    if (!configurationPresent()) return false;
    std::string value = adsHelper->config.adsPages.loading;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return value != "OFF";
}

bool JAdController::ShowLoadingAds() {
    if (AdsSwitchedOff() || !LoadingSwitchOn()) return false;
    // An open request means a page's action led here, and the walk writes into that record.
    // Otherwise Record opens and closes one. The method returns true once the chain has been
    // asked, even if no ad came.
    if (!requests_.empty())
        ShowInterstitialWithPriority(adsHelper->config.adsTiming.priorityInt);
    else
        Record("loading", AdKind::Interstitial, adsHelper->config.adsTiming.priorityInt);
    return true;
}

bool JAdController::ShowDirectAds() {
    if (AdsSwitchedOff() || !configurationPresent()) return false;
    // The same split as in ShowLoadingAds: one record for one request, whoever started it.
    if (!requests_.empty())
        ShowInterstitialWithPriority(adsHelper->config.adsTiming.priorityInt);
    else
        Record("direct", AdKind::Interstitial, adsHelper->config.adsTiming.priorityInt);
    return true;
}

void JAdController::ShowRewardedVideo() {
    // The game's own request (not a page's action) is recorded with its reason, also when refused.
    AdRequestRecord r;
    // r is declared outside the block because BeginRequest keeps its address until EndRequest at
    // the bottom.
    const bool own = requests_.empty();
    if (own) {
        r.request = "rewarded";
        r.time = Time::time();
        DecideRewarded(r);
        BeginRequest(r);
    }
    if (configurationPresent() && adsHelper->config.showRewardedVideo && onRewardEarned &&
        AdsDataHelperComponent::instance.alive()) {
        // Replaces the placement that ShowAd set, so the networks report under "rewarded" even
        // when a page's code led here.
        sdk::AdSandbox::SetPlacement("rewarded");
        ShowRewardedVideoWithPriority(adsHelper->config.adsTiming.priorityReward);
    }
    if (own) EndRequest();
}

void JAdController::ShowBanner() {
    // configurationPresent has to come first, because the next test reads adsHelper->config.
    if (!configurationPresent() || !adsHelper->config.showBanner || IsAdsdisable) return;
    if (JGoogleAds* g = JGoogleAds::instance.alive()) g->ShowBanner();
}

void JAdController::HideBanner() {
    if (!configurationPresent() || !adsHelper->config.showBanner || IsAdsdisable) return;
    if (JGoogleAds* g = JGoogleAds::instance.alive()) g->HideBanner();
}

void JAdController::CreateBanner() {
    if (!configurationPresent() || !adsHelper->config.showBanner || IsAdsdisable) return;
    if (JGoogleAds* g = JGoogleAds::instance.alive()) g->CreateBanner();
}

// Restarts the wait of the codes that compare this timer: "ui", "f", "mv", "fr" and "ivr".
void JAdController::SetIVRTimer() {
    previousTimeRewardedOrIVR = Time::time();
}

// Takes effect from level 3 on, and only while "OnTimeAdd" is not yet positive, so repeated calls
// change nothing.
void JAdController::AddPushWoosh() {
    if (PlayerPrefs::GetInt("Level") > 2 && PlayerPrefs::GetInt("OnTimeAdd") <= 0)
        PlayerPrefs::SetInt("OnTimeAdd", 1);
}

// ---- chains

bool JAdController::ShowInterstitialWithPriority(std::string_view id) {
    return WalkChain(AdKind::Interstitial, id);
}
bool JAdController::ShowSkipVideoWithPriority(std::string_view id) {
    return WalkChain(AdKind::SkipVideo, id);
}
bool JAdController::ShowRewardedVideoWithPriority(std::string_view id) {
    return WalkChain(AdKind::RewardedVideo, id);
}

// Asks one network after another until one shows an ad or an adapter is missing. With the key
// "Unity", if Unity declines and Google shows, Facebook is not asked and the record holds two
// steps.
bool JAdController::WalkChain(AdKind kind, std::string_view key) {
    const char* shown = nullptr;
    std::vector<ChainStep> steps;
    for (Network n : Order(key, testNetwork_)) {
        ChainStep st;
        st.network = NameOf(n);
        // Read before Ask, so the step keeps the state the network was in when it was asked and
        // not what the request made of it.
        if (const auto answer = Query(n, kind)) {
            st.state = answer->state;
            st.ready = answer->ready;
        }
        const std::optional<bool> asked = Ask(n, kind);
        st.present = asked.has_value();
        st.shown = asked.value_or(false);
        steps.push_back(st);
        if (!asked) break;  // an absent adapter ends the walk
        if (*asked) {
            shown = NameOf(n);
            break;
        }
    }
    std::vector<TraceField> fields{{"kind", NameOf(kind)}, {"key", key}, {"shown", nullptr}};
    // Replaces the null placed last in the list, so this must come before "test" is appended.
    if (shown) fields.back() = TraceField("shown", shown);
    if (!testNetwork_.empty()) fields.emplace_back("test", testNetwork_);
    Trace::Emit("chain", std::move(fields));
    // The request's record keeps what the networks really answered.
    if (AdRequestRecord* r = requests_.empty() ? nullptr : requests_.back()) {
        // Read before why is overwritten. When nothing was shown, only a promised ad needs a new
        // reason; an earlier refusal such as missing consent is kept, as it says more than "not
        // ready".
        const bool predicted = r->why == Why::Shown;
        r->kind = NameOf(kind);
        r->key = std::string(key);
        r->test = testNetwork_;
        r->steps = std::move(steps);
        if (shown) {
            r->why = Why::Shown;
            r->shown = shown;
            r->networks.clear();
            r->detail = r->kind + " from " + r->shown;
        } else if (predicted) {
            // r->steps already holds the answers of this walk, from which NothingShown builds the
            // new reason.
            r->shown.clear();
            NothingShown(*r);
        }
    }
    return shown != nullptr;
}

}  // namespace rl
