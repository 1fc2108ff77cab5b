/*
 * Runs the configured ads once without the player's game and collects findings in one
 * DoctorResult. RunMediationDoctor builds a throwaway store and engine, pumps frames until the
 * configuration is in, and hands it to Doctor for the checks that need no ad to be shown. It then
 * walks each page code through the live JAdController and turns the newest request record into a
 * finding. The order matters: static checks need the fetched configuration, and a walk needs
 * networks that have had time to load. DoctorText and DoctorJson only format the finished result.
 */
#include "hub/MediationDoctor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "ads/AdsConfigLint.h"
#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "ads/JFacebookAds.h"
#include "ads/JGoogleAds.h"
#include "ads/JUnityAds.h"
#include "ads/MediationLog.h"
#include "ads/eJAdsPage.h"
#include "hub/AdsFramework.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/net/http.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/sdk/device.h"
#include "platform/store/store.h"
#include "redline_version.h"

namespace rl {
namespace {

using K = JAdController::AdKind;

// The pages the game's screens ask for; the configuration's other pages are never asked.
constexpr std::array<std::string_view, 7> kAsked{"menu",     "settings",  "upgrade", "store",
                                                 "levelCom", "levelFail", "paused"};
// The same hour serves twice: the static checks call an interval too long only above it (3600
// passes, 3601 is reported), and each walk sets the last ad times back by exactly this much.
// Change it in one place and both move together.
constexpr double kSession = 3600;  // an hour of play: an interval longer than that never passes
// The step given to every Engine::Frame call here. It is fixed, so the engine is told the same
// time per frame however fast the frames really run.
constexpr double kFrame = 1.0 / 60;

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Joins names for a sentence: {"a", "b", "c"} gives "a, b and c", two names give "a and b", one
// name stands alone and an empty list gives an empty string.
std::string List(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return out;
}

bool Present(const std::string& network) {
    return sdk::AdSandbox::Network(network).present;
}

// The deployment settings a network needs to show an ad of a kind: their names and values.
std::vector<std::pair<std::string, std::string>> IdsFor(const std::string& network, const std::string& kind) {
    // Google's app id is needed for every kind, and the unit id of the kind is added to it. Kinds
    // are matched by their spelling, so one that matches none of the four leaves the app id alone
    // in the list.
    if (network == "Google") {
        std::vector<std::pair<std::string, std::string>> ids{
            {"googleAndroidAppId", JAds::googleAndroidAppId}};
        if (kind == "interstitial")
            ids.emplace_back("googleAndroidInterestitialId", JAds::googleAndroidInterestitialId);
        if (kind == "skip") ids.emplace_back("googleAndroidvideoId", JAds::googleAndroidvideoId);
        if (kind == "rewarded")
            ids.emplace_back("googleAndroidRewardedVideoId", JAds::googleAndroidRewardedVideoId);
        if (kind == "banner") ids.emplace_back("googleAndroidBannerId", JAds::googleAndroidBannerId);
        return ids;
    }
    // Unity has one id for all kinds. Any name other than Google or Unity falls through to the
    // Facebook placements below, where each kind but "rewarded" uses the interstitial placement.
    if (network == "Unity") return {{"unityAndroidId", JAds::unityAndroidId}};
    if (kind == "rewarded") return {{"facebookRewardPlacementId", JAds::facebookRewardPlacementId}};
    return {{"facebookInterestitialPlacementId", JAds::facebookInterestitialPlacementId}};
}

class Doctor {
public:
    // Keeps references, not copies: the set-up and the result must both outlive the Doctor.
    // Findings go straight into the caller's result, mixed in order with those RunMediationDoctor
    // adds through Add.
    Doctor(const DoctorSetUp& setUp, DoctorResult& out) : setUp_(setUp), out_(out) {}

    // The severity, field and text together make a finding's identity, so the same message on two
    // fields is kept twice, while an exact repeat is dropped and the first one keeps its place.
    void Add(const char* severity, const std::string& field, const std::string& message) {
        // One finding once (several pages may lead to the same one).
        if (!said_.insert(std::string(severity) + "|" + field + "|" + message).second) return;
        out_.findings.push_back({severity, field, message});
    }

    // The networks a chain asks, in order (test mode's network alone when it is on).
    std::vector<std::string> Order(const std::string& key) const {
        // Test mode replaces the whole chain, whatever its key, so the checks below judge the walk
        // that would really take place rather than the configured one.
        if (!setUp_.testNetwork.empty()) return {setUp_.testNetwork};
        return JAdController::ChainNetworks(key);
    }

    // A chain as the configuration writes it, against the deployment: the networks it reaches
    // (up to the first one the deployment lacks), each with the ids it needs.
    std::vector<std::string> CheckChain(const std::string& field, const std::string& what,
                                        const std::string& kind, const std::string& key) {
        const std::vector<std::string> order = Order(key);
        std::vector<std::string> reached;
        const std::string chain =
            kind + " chain " + (setUp_.testNetwork.empty() ? "headed by " + Quote(key) : "of test mode");
        // Stops at the first absent network, as the walk itself does. With the order Google,
        // Unity, Facebook and Unity absent, Google is reached, Unity ends the walk at i = 1, and
        // Facebook is reported as never asked even if it is deployed.
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::string& n = order[i];
            if (Present(n)) {
                reached.push_back(n);
                continue;
            }
            std::vector<std::string> present;
            for (const char* p : {"Google", "Unity", "Facebook"})
                if (Present(p)) present.emplace_back(p);
            // An absent head is an error because nothing at all can show. An absent network
            // further on is a warning, since those before it can still serve the request.
            if (i == 0) {
                Add("error", field,
                    what + " walks the " + chain + ", which asks " + n +
                        " first, a network this deployment lacks: the walk ends there and no ad ever shows. "
                        "Head "
                        "the chain with a network the deployment has (" +
                        (present.empty() ? std::string("none") : List(present)) + ") or deploy " + n + ".");
            } else {
                // The networks after the absent one. As i is below order.size(), the start is at
                // most end(), so an absent last network gives an empty list and the milder message
                // about one fallback less.
                std::vector<std::string> never(order.begin() + static_cast<long>(i) + 1, order.end());
                if (never.empty())
                    Add("warning", field,
                        what + " walks the " + chain + ": its last network, " + n +
                            ", is one this deployment lacks, so the chain has one fallback less. Deploy " +
                            n + ".");
                else
                    Add("warning", field,
                        what + " walks the " + chain + ": the walk ends at " + n +
                            ", which this deployment lacks, so " + List(never) +
                            (never.size() == 1 ? " is" : " are") + " never asked. Deploy " + n +
                            " or head the chain so that it comes last.");
            }
            break;
        }
        // Ids are checked just for the networks reached; one behind the break is never asked, so
        // its empty ids do no harm. Nothing is reported here: the askers gather by setting name
        // until ReportMissingIds, so that an empty id shared by several pages makes one error.
        for (const std::string& n : reached)
            for (const auto& [name, value] : IdsFor(n, kind))
                if (value.empty()) {
                    MissingId& m = missing_[name];
                    m.network = n;
                    m.kind = kind;
                    // The same requester can come by twice for one id, for instance through two
                    // chains of a single page code; it is named once in the message.
                    if (std::find(m.askers.begin(), m.askers.end(), what) == m.askers.end())
                        m.askers.push_back(what);
                }
        return reached;
    }

    // One error for each empty id, naming every request that asks for it.
    void ReportMissingIds() {
        // The map is ordered by setting name, so these errors come out in that order and not in
        // the order of the pages. It must run after every CheckChain call, or later askers would
        // be left out.
        for (const auto& [name, m] : missing_)
            Add("error", "deploy." + name,
                m.network + "'s " + name + " is empty, and " + List(m.askers) +
                    (m.askers.size() == 1 ? " asks " : " ask ") + m.network + " for " +
                    (m.kind == "interstitial" ? "an " : "a ") + m.kind +
                    " ad: the network cannot show one. Set it in content/deploy.json (or --set-deploy " +
                    name + "=...).");
    }

    // A rewarded walk needs a network it reaches that has a rewarded unit.
    void CheckRewarded(const std::string& field, const std::string& what,
                       const std::vector<std::string>& reached) {
        if (reached.empty()) return;  // the chain's first network is missing: said already
        // One network with all its rewarded ids filled in is enough. If the chain reaches Google
        // with an empty rewarded id and then Unity with its id set, this check adds no error;
        // Google's empty id is still reported by ReportMissingIds.
        for (const std::string& n : reached) {
            bool ok = true;
            for (const auto& [name, value] : IdsFor(n, "rewarded")) ok = ok && !value.empty();
            if (ok) return;
        }
        Add("error", field,
            what + " asks for a rewarded video, but its chain reaches no network that can show one (" +
                List(reached) + (reached.size() == 1 ? " lacks" : " lack") +
                " a rewarded unit): the player's video button gives nothing. Head the rewarded chain with a "
                "deployed "
                "network that has its rewarded unit id.");
    }

    // Judges the configuration by reading it, without asking for an ad: first each page's code,
    // then the intervals, then the game's own rewarded videos. The missing ids and the banner
    // switch come last, once the chains have been gone through.
    void StaticChecks(const AdsDataHelper& cfg) {
        const Adstiming& timing = cfg.adsTiming;
        std::vector<std::string> longInt, longVid;
        for (std::size_t i = 0; i < kJAdsPageNames.size(); ++i) {
            const std::string page(kJAdsPageNames[i]);
            if (page == "loading") continue;  // a switch, not a code; the game never asks for it
            const std::string code = PageCode(cfg.adsPages, page);
            const std::string field = "adsPages." + page;
            const JAdController::CodeWalks walks = JAdController::DescribeCode(code, timing);
            // A code counts as acting when it is an action and leads to a banner or at least one
            // chain. On a page the game never asks for, a code that does nothing is harmless and
            // is passed over.
            const bool acts = walks.action && (walks.banner || !walks.chains.empty());
            if (!GameAsksForPage(page)) {
                if (acts)
                    Add("error", field,
                        "the game never asks for the page " + page + ", so its code " + Quote(code) +
                            " never runs. Put the code on a page the game asks for (" +
                            List(
                                {"menu", "settings", "upgrade", "store", "levelCom", "levelFail", "paused"}) +
                            ") and set this one to \"0\".");
                // The chains of a page that is never asked are not checked: their faults could not
                // reach the player, and their pages would otherwise appear among the askers of
                // missing ids.
                continue;
            }
            if (!walks.action) continue;  // the lint names a code that is no action
            const std::string what = "the page " + page + " (code " + Quote(code) + ")";
            if (walks.adcolony && setUp_.controller.shouldShowAdcolony != "true")
                Add("warning", field,
                    "the code \"apl\" acts only when the deployment's shouldShowAdcolony is \"true\" (it "
                    "is " +
                        Quote(setUp_.controller.shouldShowAdcolony) + "): " + page + " never shows an ad.");
            // Pages are only collected here, so that one interval set too long gives one error
            // naming each page it silences instead of an error for each page.
            if (walks.interval == "interstitial" && timing.interstitial > kSession) longInt.push_back(page);
            if (walks.interval == "video" && timing.video > kSession) longVid.push_back(page);
            for (const auto& [kind, key] : walks.chains) {
                // With the switch off the chain is not walked, so checking its networks and ids as
                // well would report trouble that has no effect. The other chains of the same code
                // are still checked.
                if (kind == K::RewardedVideo && walks.rewardedSwitch && !cfg.showRewardedVideo) {
                    Add("error", field,
                        what +
                            " asks for a rewarded video, but the configuration's rewarded-video switch "
                            "(section "
                            "13) is off, so no network of its chain is asked. Set the switch to Yes, or give "
                            "the "
                            "page another code.");
                    continue;
                }
                const std::vector<std::string> reached =
                    CheckChain(field, what, JAdController::KindName(kind), key);
                if (kind == K::RewardedVideo) CheckRewarded(field, what, reached);
            }
            if (walks.banner && !cfg.showBanner)
                Add("warning", field,
                    what + " shows the banner, but the configuration's banner switch is off.");
        }
        // Adds one finding for a timing field, or none when no page was collected for it. The list
        // also picks the verb: one page "never shows", several "never show".
        auto interval = [&](const char* field, int seconds, const std::vector<std::string>& pages) {
            if (pages.empty()) return;
            Add("error", field,
                "an interval of " + std::to_string(seconds) + " s is longer than an hour of play, so " +
                    List(pages) + (pages.size() == 1 ? " never shows" : " never show") +
                    " an ad in a session. Keep it at a few minutes (the shipped text has 120 s between "
                    "interstitials, 30 s between videos).");
        };
        interval("adsTiming.interstitial", timing.interstitial, longInt);
        interval("adsTiming.video", timing.video, longVid);

        // The game's own rewarded videos (save me, double reward, upgrades for a video).
        const std::string what =
            "every rewarded video the game asks for (save me, double reward, the upgrades' video buttons)";
        // These videos are not tied to a page, so the loop above does not cover them. They take
        // the chain headed by priorityReward, and the kind is passed as "rewarded", the spelling
        // IdsFor matches.
        if (cfg.showRewardedVideo) {
            const auto reached =
                CheckChain("adsTiming.priorityReward", what, "rewarded", timing.priorityReward);
            CheckRewarded("adsTiming.priorityReward", what, reached);
        } else {
            Add("info", "showRewardedVideo",
                "rewarded videos are switched off: the game's video buttons give nothing in this "
                "configuration.");
        }
        ReportMissingIds();
        if (cfg.showBanner) {
            if (!Present("Google"))
                Add("warning", "showBanner",
                    "the banner is switched on, but only Google shows banners and this deployment lacks it.");
            else if (JAds::googleAndroidBannerId.empty())
                Add("warning", "deploy.googleAndroidBannerId",
                    "the banner is switched on, but Google's banner unit id is empty: no banner shows.");
        }
    }

    // The code of a page by name, or an empty string when AdsPageCode finds no such page. It is
    // static and public because RunMediationDoctor uses it too, to quote the code in each walk's
    // finding.
    static std::string PageCode(const AdsPages& p, const std::string& page) {
        const std::string* code = AdsPageCode(p, page);
        return code ? *code : std::string();
    }

private:
    // What is known of one empty setting: the network that needs it, the kind of ad it was wanted
    // for and the requests that led to it, without repeats.
    struct MissingId {
        std::string network, kind;
        std::vector<std::string> askers;
    };
    const DoctorSetUp& setUp_;
    DoctorResult& out_;
    // The "severity|field|message" keys of the findings already added; Add consults it.
    std::set<std::string> said_;
    // Keyed by the setting's name, filled by CheckChain and read by ReportMissingIds.
    std::map<std::string, MissingId> missing_;
};

// Runs frames for `seconds` of the sandbox's clock.
void Run(Engine& engine, double seconds) {
    // Rounds up to whole frames, so the time run is never noticeably short of what was asked; zero
    // seconds run no frame.
    for (double t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
}

// The largest of the three latencies, whether or not each network is present: waiting a little
// longer than needed costs only simulated frames.
double LongestLatency() {
    const auto& c = sdk::AdSandbox::Config();
    return std::max({c.google.latency, c.unity.latency, c.facebook.latency});
}

// Every network loads what it has not got, as at a session's start: a show asked of a network with
// nothing ready only starts its load.
void Warm(Engine& engine) {
    while (sdk::AdSandbox::Showing()) sdk::AdSandbox::CloseShowing(true);
    // An ad left on the screen by the previous walk has been closed by now, so the loads start
    // from a clear screen. Networks that do not exist are skipped, as are kinds that are already
    // loaded.
    for (K kind : {K::Interstitial, K::SkipVideo, K::RewardedVideo}) {
        if (JGoogleAds* g = JGoogleAds::instance.alive(); g && !g->IsReady(kind)) {
            if (kind == K::Interstitial) g->ShowInterstitialAd();
            if (kind == K::SkipVideo) g->ShowSkipVideo();
            if (kind == K::RewardedVideo) g->ShowRewardedVideo();
        }
        // Facebook is asked to load directly, with no show call. Its interstitial load stands for
        // both the interstitial and the skip kind, so it can be called twice in one pass.
        if (JFacebookAds* f = JFacebookAds::instance.alive(); f && !f->IsReady(kind)) {
            if (kind == K::RewardedVideo)
                f->LoadRewardedVideo();
            else
                f->LoadInterstitial();
        }
    }
    // Outlasts the slowest configured load by a quarter of a second, so that a walk after it is
    // not judged on a load still under way.
    Run(engine, LongestLatency() + 0.25);
}

// Puts a request record into words. One that showed nothing reads "nothing: REASON (Google,
// Unity): detail", where the bracket and the detail are left out when empty.
std::string Describe(const AdRequestRecord& r) {
    if (r.why == Why::Shown) return "shown: " + r.detail;
    std::string s = "nothing: " + std::string(WhyName(r.why));
    if (!r.networks.empty()) {
        s += " (";
        for (std::size_t i = 0; i < r.networks.size(); ++i) s += (i ? ", " : "") + r.networks[i];
        s += ")";
    }
    if (!r.detail.empty()) s += ": " + r.detail;
    return s;
}

}  // namespace

bool GameAsksForPage(const std::string& page) {
    return std::find(kAsked.begin(), kAsked.end(), page) != kAsked.end();
}

// Matches the severity exactly, so a word that no finding uses counts 0.
int DoctorResult::Count(const std::string& severity) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [&](const DoctorFinding& f) { return f.severity == severity; }));
}

// Works in a store of its own, made current before anything else is set up and replaced by the
// previous one at the end. The engine lives in an inner block, so it is gone before the store
// changes back. If the configuration does not arrive, the result has ran = false, an error and no
// findings.
DoctorResult RunMediationDoctor(const DoctorSetUp& setUp) {
    DoctorResult out;
    Doctor doctor(setUp, out);
    Store* previousStore = Store::Current();
    auto store = Store::InMemory();
    Store::SetCurrent(store.get());
    // As after the player's consent; the kept configuration as the profile holds it.
    PlayerPrefs::SetInt("IsAccepted", 1);
    PlayerPrefs::SetString("IsPrivacyAccept", "true");
    // Saved before the framework is created, so that the kept text is already in place when the
    // configuration is looked for.
    if (setUp.kept) ConfigCache::Save(JAds::appId, setUp.kept->text, setUp.kept->etag);
    {
        Engine engine;
        // HTTP answers are polled from within the frame, so a fetch moves on only while frames are
        // being run.
        engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });
        Http::Prepare(false);
        sdk::AdSandbox::Install(engine);
        // The framework is given the same presence flags that Present reads, so the static checks
        // and the live walks agree on which networks exist.
        const auto& sandbox = sdk::AdSandbox::Config();
        AdsFrameworkSetUp framework;
        framework.defaultServerData = setUp.defaultServerData;
        framework.controller = setUp.controller;
        framework.google = sandbox.google.present;
        framework.unity = sandbox.unity.present;
        framework.facebook = sandbox.facebook.present;
        framework.testNetwork = setUp.testNetwork;
        CreateAdsFramework(framework);

        // The fetch, on the wall clock.
        const MediationLog& log = MediationLog::Current();
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(setUp.wallSeconds);
        // An empty source in the log means no configuration has been settled on yet. Frames drive
        // the fetch while the wall clock bounds it; the short sleep while a request is pending
        // keeps the loop from spinning through frames as it waits for the network.
        while (log.config().source.empty() && std::chrono::steady_clock::now() < until) {
            engine.Frame(kFrame);
            if (Http::Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        JAdController* c = JAdController::instance.alive();
        const AdsDataHelperComponent* helper = AdsDataHelperComponent::instance.alive();
        // The controller and the helper are needed by everything below, so a missing one ends the
        // run just as a missing configuration does.
        if (log.config().source.empty() || !c || !helper) {
            out.error = "the configuration did not arrive from " + JAds::xmlUrlAndroid + " within " +
                        std::to_string(static_cast<int>(setUp.wallSeconds)) + " s";
        } else {
            out.ran = true;
            const ConfigRecord& cr = log.config();
            out.source = cr.source;
            out.etag = cr.etag;
            out.url = cr.url;
            std::string where =
                "the configuration came from the " +
                std::string(cr.source == "server"  ? "server, " + cr.url
                            : cr.source == "cache" ? "text kept in the profile"
                                                   : "shipped text (content/defaultServerData.txt)");
            if (!cr.etag.empty()) where += ", ETag " + cr.etag;
            doctor.Add("info", "", where + ".");
            if (cr.source != "server") {
                // The ".invalid" ending is reserved and never resolves, so a failed fetch from
                // such an address is expected and reported as info. Any other address that gave no
                // configuration is a warning with its reason.
                const bool placeholder = cr.url.find(".invalid") != std::string::npos;
                if (placeholder)
                    doctor.Add("info", "deploy.xmlUrlAndroid",
                               "the configuration server's address is a placeholder (" + cr.url +
                                   "): the game runs on the " + (cr.source == "cache" ? "kept" : "shipped") +
                                   " text.");
                else
                    doctor.Add("warning", "deploy.xmlUrlAndroid",
                               "the configuration server did not answer with a configuration (" + cr.problem +
                                   "): the game runs on the " + (cr.source == "cache" ? "kept" : "shipped") +
                                   " text.");
            }
            const AdsDataHelper& cfg = helper->config;
            for (const LintWarning& w : LintAdsConfigFields(cfg.strFull))
                doctor.Add("warning", w.field, w.message);
            if (JAdController::IsAdsdisable)
                doctor.Add("warning", "versionToDisable",
                           std::string("the configuration switches off every ad of this version (") +
                               REDLINE_VERSION + "): no page ad, banner or rewarded video shows.");
            if (setUp.controller.initializeType == "-1")
                doctor.Add(
                    "warning", "deploy.initializeType",
                    "initializeType \"-1\" switches off every page ad and the loading and direct ads.");
            if (!JAdController::shouldEnableAds)
                doctor.Add("warning", "",
                           "the device rule switched the ad networks off for \"" +
                               sdk::Device::OperatingSystem() + "\": no network ad shows on this device.");
            if (!setUp.testNetwork.empty())
                doctor.Add("info", "", "test mode: every chain is " + setUp.testNetwork + " alone.");
            // Needs the configuration and the presence flags but no loaded ad, so it can come
            // before the networks have been given time to start.
            doctor.StaticChecks(cfg);

            // The networks, started as after consent, with their first loads.
            Run(engine, LongestLatency() + 0.25);
            for (const AdNetworkStatus& s : JAdController::NetworkStatuses()) {
                std::string line = s.network + ": " + std::string(SdkStateName(s.state));
                if (s.state == SdkState::Absent)
                    line += " (" + s.detail + ")";
                else
                    line += ", adapter " + s.adapterVersion + ", SDK " + s.sdkVersion;
                doctor.Add("info", "", line + ".");
            }

            // Every page code through the controller, each as the first request of a session that
            // has run for an hour (so every interval up to an hour has passed).
            // `asked`: the game asks for it (a walk that shows nothing is then a warning); `page`: it is
            // a page of the configuration.
            auto walk = [&](const std::string& field, const std::string& what, bool asked, bool page,
                            auto ask) {
                // Each walk begins by closing what the last one showed and loading again, so a
                // page is not blamed for an ad that an earlier page used up.
                Warm(engine);
                // Makes the last interstitial, skip and rewarded ads an hour old. Without it the
                // ad shown by one walk would hold back the next through the intervals.
                c->previousTimeInterestitial = c->previousTimeSkipVideo = c->previousTimeRewardedOrIVR =
                    Time::time() - kSession;
                c->currentIVRCount = 1;
                // The newest sequence number tells whether asking left a record. Comparing it, and
                // not the number of records, also holds if the log drops old ones.
                const std::int64_t before = log.requests().empty() ? 0 : log.requests().back().seq;
                ask();
                if (log.requests().empty() || log.requests().back().seq == before) {
                    doctor.Add("info", field, what + ": nothing was asked.");
                    return;
                }
                const AdRequestRecord& r = log.requests().back();
                // Showing an ad, or having no chain to walk, is an ordinary outcome. Any other
                // reason is a warning when the game makes this request, and info when it does not.
                const bool quiet = r.why == Why::Shown || r.why == Why::NoChain;
                doctor.Add(asked && !quiet ? "warning" : "info", field,
                           what + (page && !asked ? " (a page the game never asks for)" : "") + ": " +
                               Describe(r) + ".");
                // Lets the show take effect for a few frames. The record r refers into the log, so
                // it is read before these frames run.
                Run(engine, 0.1);
            };
            // Walks every page of the configuration, those the game never asks for too; their
            // findings stay info and say so.
            for (std::string_view page : kJAdsPageNames) {
                const std::string p(page);
                const std::string code = Doctor::PageCode(cfg.adsPages, p);
                walk("adsPages." + p, "the walk of " + p + " (" + Quote(code) + ")", GameAsksForPage(p), true,
                     [&] { c->ShowAd(std::string_view(p)); });
            }
            // Counts as asked only while rewarded videos are switched on, so a deliberate "off"
            // does not raise a warning here. As it is not a page, the note about unasked pages is
            // left out.
            walk("adsTiming.priorityReward", "the walk of the game's rewarded video", cfg.showRewardedVideo,
                 false, [&] { c->ShowRewardedVideo(); });
        }
    }
    // Put back before the in-memory store goes out of scope, so the current store never points at
    // a destroyed one.
    Store::SetCurrent(previousStore);
    return out;
}

// Groups the findings by severity, errors first, and keeps the order of discovery within each
// group. A run that failed gives a single line with its reason and no summary.
std::string DoctorText(const DoctorResult& r) {
    std::string out;
    if (!r.ran) return "redline --doctor: could not run: " + r.error + "\n";
    for (const char* severity : {"error", "warning", "info"})
        for (const DoctorFinding& f : r.findings)
            if (f.severity == severity) {
                std::string sev = severity;
                // Pads the severity to eight characters so the messages line up: "error" gets
                // three spaces, "warning" one and "info" four.
                sev.resize(8, ' ');
                out += sev + (f.field.empty() ? std::string() : f.field + ": ") + f.message + "\n";
            }
    const int errors = r.Count("error"), warnings = r.Count("warning");
    out += std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning" : " warnings") + "\n";
    return out;
}

// Keeps the findings in the order they were found, unlike the text report, and the keys in the
// order they are set here. A failed run has "error" in place of "configuration"; its counts are 0,
// so a reader must look for that key and not rely on the counts.
std::string DoctorJson(const DoctorResult& r) {
    nlohmann::ordered_json j;
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const DoctorFinding& f : r.findings)
        findings.push_back({{"severity", f.severity}, {"field", f.field}, {"message", f.message}});
    j["findings"] = std::move(findings);
    if (!r.ran) {
        j["error"] = r.error;
    } else {
        j["configuration"] = {
            {"source", r.source},
            {"etag", r.etag.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.etag)},
            {"url", r.url}};
    }
    j["errors"] = r.Count("error");
    j["warnings"] = r.Count("warning");
    return j.dump(2) + "\n";
}

}  // namespace rl
