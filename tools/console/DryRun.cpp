/*
 * Runs the game's ad code on a configuration text against sandboxed networks, and tells in steps
 * and one sentence which ad a page would show. ReadDryRunRequest checks the JSON request; DryRun
 * then sets up a throwaway context, store and engine, lets the text arrive, plays on for a while,
 * asks for the page's ad and reads the outcome from the recorded trace events. The game keeps
 * state in globals, so a run holds GameCodeLock from start to end.
 */
#include "tools/console/DryRun.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "ads/eJAdsPage.h"
#include "hub/AdsFramework.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/sdk/device.h"
#include "platform/store/store.h"

namespace rl::console {

// One mutex for the whole process, made at the first call. It is not recursive: a caller already
// holding it must release it before calling DryRun, which takes it itself.
std::mutex& GameCodeLock() {
    static std::mutex m;
    return m;
}

namespace {

using J = nlohmann::ordered_json;

constexpr const char* kNetworks[3] = {"google", "unity", "facebook"};
constexpr double kFrame = 0.05;

std::string Text(const TraceEvent& e, std::string_view key) {
    const TraceValue* v = e.Find(key);
    return v ? TraceValueText(*v) : std::string();
}

J FieldsJson(const TraceEvent& e) {
    J j = J::object();
    for (const auto& f : e.fields) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    j[f.key] = nullptr;
                else
                    j[f.key] = v;
            },
            f.value);
    }
    return j;
}

// One step as the maker reads it; empty for events that say nothing about the decision.
std::string Describe(const TraceEvent& e) {
    if (e.ev == "config") return "the configuration is parsed";
    if (e.ev == "log") return "the game logs \"" + Text(e, "msg") + "\"";
    if (e.ev == "page") {
        const std::string code = Text(e, "code");
        return "page " + Text(e, "at") + ": code \"" + code + "\" " +
               (Text(e, "acted") == "true" ? "acts" : "does not act");
    }
    if (e.ev == "chain") {
        const std::string shown = Text(e, "shown");
        return Text(e, "kind") + " chain headed by \"" + Text(e, "key") +
               "\": " + (shown == "null" ? "no network showed an ad" : shown + " showed an ad");
    }
    if (e.ev == "ad") {
        const std::string op = Text(e, "op");
        if (op != "show" && op != "failed") return {};
        return Text(e, "network") + " " + Text(e, "kind") + ": " + op +
               (Text(e, "ok") == "true" ? "" : " (nothing)");
    }
    return {};
}

}  // namespace

// Returns the complaint, or nothing when the request is good. Values are written to out as they
// are read: a missing key leaves out's value as it was, and after an error out may be half filled,
// so it should not be used then.
std::optional<std::string> ReadDryRunRequest(const nlohmann::json& body, DryRunRequest& out) {
    if (!body.is_object()) return "the body is not a JSON object";
    auto text = [&](const char* key, std::string& to) -> std::optional<std::string> {
        if (!body.contains(key)) return std::nullopt;
        if (!body[key].is_string()) return std::string(key) + " takes a text";
        to = body[key].get<std::string>();
        return std::nullopt;
    };
    for (auto [key, to] :
         {std::pair{"page", &out.page}, {"appVersion", &out.appVersion}, {"platform", &out.platform}})
        if (auto err = text(key, *to)) return err;
    const auto& pages = kJAdsPageNames;
    if (out.page != "Null" && std::find(pages.begin(), pages.end(), out.page) == pages.end())
        return "page is a page name (menu, settings, ..., other) or Null, not \"" + out.page + "\"";
    if (body.contains("fills")) {
        const auto& fills = body["fills"];
        if (!fills.is_object()) return "fills takes an object: {google, unity, facebook}";
        for (const auto& [key, value] : fills.items()) {
            const auto* n = std::find_if(std::begin(kNetworks), std::end(kNetworks),
                                         [&](const char* k) { return key == k; });
            if (n == std::end(kNetworks))
                return "fills names google, unity and facebook, not \"" + key + "\"";
            // "absent" empties the slot, so the network is not there at all; 0 keeps it present
            // with a fill of 0. For {"unity": "absent", "google": 0.5} slot 1 is emptied, slot 0
            // gets 0.5 and facebook's slot is left alone.
            auto& slot = out.fill[n - std::begin(kNetworks)];
            if (value.is_string() && value.get<std::string>() == "absent")
                slot.reset();
            else if (value.is_number() && value.get<double>() >= 0 && value.get<double>() <= 1)
                slot = value.get<double>();
            else
                return "a fill is a number from 0 to 1, or \"absent\"";
        }
    }
    if (body.contains("at") && !body["at"].is_null()) {
        // The finite test is needed beside the range test because NaN compares false with both
        // bounds and would pass.
        if (!body["at"].is_number() || !std::isfinite(body["at"].get<double>()) ||
            body["at"].get<double>() < 0 || body["at"].get<double>() > kMaxDryRunWait)
            return "at takes seconds from 0 to " + std::to_string(static_cast<int>(kMaxDryRunWait));
        out.at = body["at"].get<double>();
    }
    return std::nullopt;
}

DryRunResult DryRun(const std::string& text, const DryRunRequest& request) {
    std::lock_guard<std::mutex> g(GameCodeLock());
    DryRunResult result;
    std::vector<TraceEvent> events;
    bool adsDisabled = false, adsEnabled = false;
    double remaining = 0;
    {
        Context context;
        Debug::SetEcho(false);
        auto store = Store::InMemory();
        Store::SetCurrent(store.get());
        // The listener holds a reference to events, so it must be unsubscribed before events goes.
        const int listener = Trace::Subscribe([&events](const TraceEvent& e) { events.push_back(e); });
        {
            Engine engine;
            // The game's deployment, with addresses that never resolve: the text comes in as the
            // fallback in the first frame, and no picture is fetched.
            JAds::Reset();
            JAds::appId = request.appid;
            JAds::xmlUrlAndroid = "https://config.dryrun.invalid/config";
            JAds::imagePathUrl = "https://images.dryrun.invalid/";
            JAds::unityAndroidId = "1000001";
            JAds::unityAndroidIdKids = "1000002";
            JAds::configCache = false;
            sdk::Device::SetOperatingSystem(request.platform);
            sdk::AdSandboxConfig sandbox;
            sdk::NetworkSandbox* nets[3] = {&sandbox.google, &sandbox.unity, &sandbox.facebook};
            for (int i = 0; i < 3; ++i) {
                nets[i]->present = request.fill[i].has_value();
                nets[i]->fill = request.fill[i].value_or(0);
                nets[i]->latency = 0.5;
            }
            sandbox.duration = 1;
            sdk::AdSandbox::Configure(sandbox);
            sdk::AdSandbox::Install(engine);
            engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });
            PlayerPrefs::SetInt("IsAccepted", 1);  // the player has consented

            CreateAdsFramework({.defaultServerData = text,
                                .controller = request.setUp,
                                .google = sandbox.google.present,
                                .unity = sandbox.unity.present,
                                .facebook = sandbox.facebook.present});
            // The controller has to exist first, and the first frame brings in the text, so the
            // version is set between the two.
            if (JAdController* c = JAdController::instance.alive()) c->appVersion = request.appVersion;
            auto configured = [&events] {
                return std::any_of(events.begin(), events.end(),
                                   [](const TraceEvent& e) { return e.ev == "config"; });
            };
            engine.Frame(kFrame);
            // Up to 20 further frames of zero length give the text a chance to be parsed with no
            // play time passing.
            for (int i = 0; i < 20 && !configured(); ++i) engine.Frame(0);

            // -1 stands for no time given. The default outlasts both intervals by a second: with
            // interstitial 30 and video 45 the wait is 46 s, unless kMaxDryRunWait is lower. A
            // given time is used as it is, so a short one can show the interval still running.
            double wait = request.at.value_or(-1);
            if (wait < 0) {
                wait = 2;  // the networks' first loads
                if (AdsDataHelperComponent* h = AdsDataHelperComponent::instance.alive())
                    wait = std::max<double>(
                        wait, std::max(h->config.adsTiming.interstitial, h->config.adsTiming.video) + 1);
                wait = std::min(wait, kMaxDryRunWait);
            }
            const std::size_t beforeWait = events.size();
            // Time moves in small steps rather than one jump, so loads with their 0.5 s latency
            // and the timers run as in play; 2 s takes about 40 frames.
            for (double t = 0; t < wait; t += kFrame) engine.Frame(kFrame);
            // What happened while waiting (loads, reloads) is summed up rather than listed.
            std::vector<TraceEvent> waited(events.begin() + static_cast<long>(beforeWait), events.end());
            // Cuts the list back to where the wait began; the marker then stands for the whole
            // wait, its time being a length and not a moment.
            events.resize(beforeWait);
            TraceEvent marker;
            marker.ev = "wait";
            marker.time = wait;
            events.push_back(marker);

            if (JAdController* c = JAdController::instance.alive()) {
                c->ShowAd(std::string_view(request.page));
                // Read before the next frames, so it is the interval left at the moment of the
                // request.
                remaining = c->currentTime;
            }
            engine.Frame(kFrame);
            engine.Frame(kFrame);
            // What the framework's teardown says is not part of the decision.
            Trace::Unsubscribe(listener);
            adsDisabled = JAdController::IsAdsdisable;
            adsEnabled = JAdController::shouldEnableAds;
        }
        // store is destroyed at the end of this block, so the global pointer to it is cleared
        // first.
        Store::SetCurrent(nullptr);
        sdk::Device::ResetOperatingSystem();
    }

    bool acted = false, paged = false, configured = false, chained = false;
    std::string shown, kind, code;
    for (const auto& e : events) {
        // Before the parse the run only fetches its text (from a placeholder address, by design).
        configured = configured || e.ev == "config";
        if (!configured) continue;
        if (e.ev == "wait") {
            result.steps.push_back(
                {{"ev", "wait"},
                 {"t", e.time},
                 {"text", "play goes on for " + std::to_string(static_cast<long long>(std::lround(e.time))) +
                              " s after the configuration arrived"}});
            continue;
        }
        // acted stays true once a page event has acted, while code is that of the last one.
        if (e.ev == "page") {
            paged = true;
            acted = acted || Text(e, "acted") == "true";
            code = Text(e, "code");
        }
        chained = chained || e.ev == "chain";
        // A chain that showed nothing sets chained only; shown stays empty unless some chain had
        // an ad, and the last such chain gives the decision its network and kind.
        if (e.ev == "chain" && Text(e, "shown") != "null") {
            shown = Text(e, "shown");
            kind = Text(e, "kind");
        }
        const std::string line = Describe(e);
        if (line.empty()) continue;
        // Times are rounded to hundredths: 2.3456 becomes 2.35. The wait step keeps its length
        // unrounded in t.
        J step{{"ev", e.ev}, {"t", std::round(e.time * 100) / 100}, {"text", line}};
        step["fields"] = FieldsJson(e);
        result.steps.push_back(std::move(step));
    }
    // The first reason that holds wins, so the order matters: the switches for all page ads come
    // before the page's own outcome. The interval is named only when the page did not act, and is
    // rounded up, so 12.2 s reads as 13. A shown ad is tested before adsEnabled, so the device
    // rule is named only when nothing was shown.
    if (adsDisabled)
        result.decision = "no ad: the configuration switches off every ad of version " + request.appVersion;
    else if (request.setUp.initializeType == "-1")
        result.decision = "no ad: the deployment's initializeType \"-1\" switches page ads off";
    else if (!paged)
        result.decision = "no ad: the page's request does nothing";
    else if (!acted && remaining > 0)
        result.decision = "no ad: the interval has " +
                          std::to_string(static_cast<long long>(std::ceil(remaining))) + " s to go";
    else if (!acted)
        result.decision = "no ad: the page's code names no action, or the action does not act";
    else if (!chained && code == "0")
        result.decision = "no ad: the page's code \"0\" shows nothing";
    else if (!shown.empty())
        result.decision = kind + " from " + shown;
    else if (!adsEnabled)
        result.decision = "no ad: the device rule switched the networks off for \"" + request.platform + "\"";
    else
        result.decision = "no ad: no network of the chain had one ready";
    return result;
}

}  // namespace rl::console
