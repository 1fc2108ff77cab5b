#include "ads/JAdController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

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
enum class Timer { None, Interstitial, SkipVideo, RewardedOrIVR };
enum class Does { Nothing, Chain, Cycle, DirectAds, LoadingAds, Banner, RewardedVideo };

struct Action {
    std::string_view code;
    Gap gap = Gap::None;
    Timer compared = Timer::None;
    Timer reset = Timer::None;
    bool resetFirst = false;     // the timer is reset before the ad is asked for
    bool needsAdcolony = false;  // acts only when shouldShowAdcolony is "true"
    Does does = Does::Nothing;
    JAdController::AdKind kind = JAdController::AdKind::Interstitial;
    std::string_view key;  // the chain's network key
};

using K = JAdController::AdKind;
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
    if (kActions.size() != adsconfig::kActionCodes.size()) return false;
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (kActions[i].code != adsconfig::kActionCodes[i]) return false;
    return true;
}
static_assert(SameCodes(), "every action has its code in adsconfig::kActionCodes, in the same order");

const Action* FindAction(std::string_view code) {
    auto it =
        std::find_if(kActions.begin(), kActions.end(), [code](const Action& a) { return a.code == code; });
    return it == kActions.end() ? nullptr : &*it;
}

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
    return nullptr;
}

// ---- priority chains

enum class Network { Google, Unity, Facebook };

std::array<Network, 3> ChainOrder(std::string_view key) {
    if (key == "Facebook") return {Network::Facebook, Network::Google, Network::Unity};
    if (key == "Unity") return {Network::Unity, Network::Google, Network::Facebook};
    return {Network::Google, Network::Unity, Network::Facebook};
}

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

// Asks one network for an ad of the kind; nullopt when its adapter is absent.
std::optional<bool> Ask(Network n, K kind) {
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
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos))
        s.erase(pos, what.size());
    return s;
}

std::optional<double> ReadDecimal(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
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

void JAdController::RewardEarned() {
    Tell(onRewardEarned);
}

void JAdController::ResetRunState() {
    IsAdsdisable = false;
    shouldEnableAds = false;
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
    const char* source = "fallback";
    std::string etag;
    // The last good configuration, when the deployment keeps one: the server is asked whether it is
    // still current, and it stands in when the server cannot be reached.
    const std::optional<CachedConfig> cached =
        JAds::configCache ? ConfigCache::Load(JAds::appId) : std::nullopt;
    Http::Fields headers;
    if (cached && !cached->etag.empty()) headers.emplace_back("If-None-Match", cached->etag);
    // The client's time limits end a request that never gets an answer, so this wait ends too.
    HttpRequest request = Http::PostForm(JAds::xmlUrlAndroid, {{"appid", JAds::appId}}, std::move(headers));
    while (!request.Done()) co_await NextFrame{};
    if (const HttpResponse& reply = request.Response();
        reply.status == 304 && cached && !cached->etag.empty()) {
        text = cached->text;
        source = "cache";
        etag = cached->etag;
    } else if (!reply.ok) {
        Debug::Log((reply.error.empty() ? "HTTP error " + std::to_string(reply.status) : reply.error) + ": " +
                   JAds::xmlUrlAndroid);
    } else if (!adsconfig::HasConfigurationShape(reply.body)) {
        // A 2xx reply without the configuration's shape (a captive portal's page, an empty 204)
        // would leave the run with no page codes, no banner and no rewarded video.
        Debug::Log("not a configuration: " + JAds::xmlUrlAndroid + ", " + std::to_string(reply.body.size()) +
                   " bytes");
    } else {
        text = reply.body;
        source = "server";
        etag = reply.Header("ETag");
        if (JAds::configCache) ConfigCache::Save(JAds::appId, text, etag);
    }
    if (std::string_view(source) == "fallback" && cached) {
        Debug::Log("using the kept configuration");
        text = cached->text;
        source = "cache";
        etag = cached->etag;
    } else if (std::string_view(source) == "fallback") {
        Debug::Log("using the shipped configuration");
        text = defaultServerData;
    }

    previousTimeInterestitial = Time::time();
    adsHelper = AdsDataHelperComponent::instance;
    if (AdsDataHelperComponent* helper = adsHelper.alive()) {
        helper->config.Initialize(text, appVersion.empty() ? std::string_view(REDLINE_VERSION) : appVersion,
                                  IsAdsdisable);
        if (etag.empty())
            Trace::Emit("config", {{"source", source}, {"etag", nullptr}});
        else
            Trace::Emit("config", {{"source", source}, {"etag", etag}});
    }

    // The promotion components start from the parsed configuration.
    Tell(onConfiguration);

    if (!ShouldEnableAds(sdk::Device::OperatingSystem(), lowestAndroidVersion)) co_return;
    shouldEnableAds = true;
    // The ads root holds the network adapters, and the services come up with the ads: they become
    // present only now.
    Tell(onAdsEnabled);
    StartCoroutine(DelayedCreateBanner());
    InitializeAds();
}

Routine JAdController::DelayedCreateBanner() {
    co_await WaitForSeconds(0.4);
    CreateBanner();
}

bool JAdController::ShouldEnableAds(std::string_view description, float lowest) {
    std::string piece(description.substr(0, description.find('/')));
    Debug::Log(piece);
    if (piece.find("Android OS") != std::string::npos) {
        piece = RemoveAll(RemoveAll(piece, "Android OS"), " ");
        Debug::Log(piece);
        if (piece.size() > 4) {
            piece.resize(3);
            Debug::Log(piece);
        }
    }
    const auto number = ReadDecimal(piece);
    if (!number) return true;
    Debug::Log("Version Code found " + piece);
    return *number > lowest;
}

void JAdController::InitializeAds() {
    if (PlayerPrefs::GetInt("IsAccepted") <= 0 || !shouldEnableAds) return;
    if (JUnityAds* u = JUnityAds::instance.alive()) u->Initialize();
    if (JGoogleAds* g = JGoogleAds::instance.alive()) g->InitializeAll();
    if (JFacebookAds* f = JFacebookAds::instance.alive()) f->InitializeAll();
}

void JAdController::InitializeAdsAfterAgeSelection() {
    InitializeAds();
}

// ---- page requests

void JAdController::ShowAd(const std::string& at, float xval, float yval) {
    StartCoroutine(DelayedShowAd(at, Random::Range(xval, yval)));
}

Routine JAdController::DelayedShowAd(std::string at, double delay) {
    co_await WaitForSeconds(delay);
    ShowAd(std::string_view(at));
}

bool JAdController::AdsSwitchedOff() const {
    return IsAdsdisable || initializeType == "-1";
}

void JAdController::ShowAd(std::string_view at) {
    // The networks report their requests, fills and shows for the page that asked last.
    sdk::AdSandbox::SetPlacement(std::string(at));
    if (AdsSwitchedOff() || !configurationPresent()) {
        Debug::Log("Can't show ads");
        return;
    }
    const AdsPages& pages = adsHelper->config.adsPages;
    if (at == "loading") {
        Trace::Emit("page", {{"at", at}, {"code", pages.loading}, {"acted", LoadingSwitchOn()}});
        ShowLoadingAds();
        return;
    }
    if (at == "Null") {
        RunCode(at, "ad");
        return;
    }
    static constexpr std::array<std::pair<std::string_view, std::string AdsPages::*>, 11> kPages{{
        {"menu", &AdsPages::menu},
        {"settings", &AdsPages::settings},
        {"levelSel", &AdsPages::levelSel},
        {"upgrade", &AdsPages::upgrade},
        {"store", &AdsPages::store},
        {"modeSel", &AdsPages::modeSel},
        {"levelCom", &AdsPages::levelCom},
        {"levelFail", &AdsPages::levelFail},
        {"paused", &AdsPages::paused},
        {"gameWin", &AdsPages::gameWin},
        {"other", &AdsPages::other},
    }};
    for (const auto& [name, field] : kPages)
        if (name == at) {
            const std::string code = pages.*field;  // a copy: the action runs on after it
            RunCode(at, code);
            return;
        }
}

bool JAdController::RunCode(std::string_view at, const std::string& code) {
    const Action* a = FindAction(code);
    bool acts = a != nullptr;
    if (acts && a->needsAdcolony && shouldShowAdcolony != "true") acts = false;
    if (acts && a->gap != Gap::None) {
        const Adstiming& timing = adsHelper->config.adsTiming;
        const double interval = a->gap == Gap::Interstitial ? timing.interstitial : timing.video;
        currentTime = *TimerOf(*this, a->compared) + interval - Time::time();
        acts = currentTime <= 0;
    }
    if (acts && a->does == Does::LoadingAds) acts = LoadingSwitchOn();
    Trace::Emit("page", {{"at", at}, {"code", code}, {"acted", acts}});
    if (!acts) return false;

    double* reset = TimerOf(*this, a->reset);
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
    return true;
}

void JAdController::CycleStep() {
    const Adstiming& timing = adsHelper->config.adsTiming;
    switch (currentIVRCount) {
        case 2:
            ShowSkipVideoWithPriority(timing.priorityVideo);
            currentIVRCount = 3;
            break;
        case 3:
            ShowRewardedVideo();
            currentIVRCount = 1;
            break;
        default:  // 1, and 0
            ShowInterstitialWithPriority(timing.priorityInt);
            currentIVRCount = 2;
            break;
    }
}

bool JAdController::LoadingSwitchOn() const {
    if (!configurationPresent()) return false;
    std::string value = adsHelper->config.adsPages.loading;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return value != "OFF";
}

bool JAdController::ShowLoadingAds() {
    if (AdsSwitchedOff() || !LoadingSwitchOn()) return false;
    ShowInterstitialWithPriority(adsHelper->config.adsTiming.priorityInt);
    return true;
}

bool JAdController::ShowDirectAds() {
    if (AdsSwitchedOff() || !configurationPresent()) return false;
    ShowInterstitialWithPriority(adsHelper->config.adsTiming.priorityInt);
    return true;
}

void JAdController::ShowRewardedVideo() {
    if (!configurationPresent() || !adsHelper->config.showRewardedVideo) return;
    if (!onRewardEarned || !AdsDataHelperComponent::instance.alive()) return;
    sdk::AdSandbox::SetPlacement("rewarded");
    ShowRewardedVideoWithPriority(adsHelper->config.adsTiming.priorityReward);
}

void JAdController::ShowBanner() {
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

void JAdController::SetIVRTimer() {
    previousTimeRewardedOrIVR = Time::time();
}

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

bool JAdController::WalkChain(AdKind kind, std::string_view key) {
    const char* shown = nullptr;
    for (Network n : ChainOrder(key)) {
        const std::optional<bool> answer = Ask(n, kind);
        if (!answer) break;  // an absent adapter ends the walk
        if (*answer) {
            shown = NameOf(n);
            break;
        }
    }
    if (shown)
        Trace::Emit("chain", {{"kind", NameOf(kind)}, {"key", key}, {"shown", shown}});
    else
        Trace::Emit("chain", {{"kind", NameOf(kind)}, {"key", key}, {"shown", nullptr}});
    return shown != nullptr;
}

}  // namespace rl
