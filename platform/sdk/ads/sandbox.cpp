/*
 * Simulates ad networks in memory: an ad object goes from Empty through Loading to Ready and
 * Showing, and a per-frame system delivers the outcomes through its callbacks. Load fixes the
 * result and its due time, Tick reports it later, Show takes the screen and CloseShowing gives it
 * back. One Sandbox object in the current context holds the units, the shown ad and the queues
 * between frames. Install has to run first, because it adds Tick to the engine. Callbacks may
 * load, show or destroy units, so shared state is settled before they run.
 */
#include "platform/sdk/ads/sandbox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/sdk/ads/ad_unit.h"
#include "platform/sdk/ads/test_ad_view.h"
#include "platform/sdk/services/analytics.h"

namespace rl::sdk {

// Kept apart from AdUnit so that a delivery which has locked it can finish even when a callback
// destroys the unit. The sandbox's lists hold it weakly.
struct AdUnit::State {
    std::string network;
    std::string kind;
    bool fullScreen = true;
    Phase phase = Phase::Empty;
    double due = 0;      // real clock: when a load ends
    bool fills = false;  // decided when the load starts
    std::string failMessage;
    AdUnit* owner = nullptr;  // cleared when the unit goes; its callbacks go with it
    std::string page;         // the placement when the load began
    double loadAt = 0;        // real clock
    bool requested = false;   // the SDK took the load: its outcome is an ad_fill event
};

namespace {

using StatePtr = std::shared_ptr<AdUnit::State>;

// `screenHeld` decides whether a full-screen ad is up; `showing` may have expired meanwhile, since
// a unit can be destroyed while its ad is shown. The names and `showEnd` count only while
// `screenHeld` is true.
struct Sandbox {
    AdSandboxConfig config;
    std::vector<std::weak_ptr<AdUnit::State>> units;  // in creation order: the delivery order
    std::weak_ptr<AdUnit::State> showing;
    // Loads refused while their ad was shown, reported as failures at the next delivery.
    std::vector<std::pair<std::weak_ptr<AdUnit::State>, std::string>> refused;
    // Rewards of closed videos that their network reports late: delivered at the next frame.
    struct LateReward {
        std::weak_ptr<AdUnit::State> unit;
        std::string network, kind;
        int times = 0;
    };
    std::vector<LateReward> late;
    bool screenHeld = false;
    std::string showingNetwork, showingKind;
    double showEnd = 0;
    bool bannerVisible = false;
    std::string placement = "start";
    std::map<std::string, bool, std::less<>> initialized;
    std::vector<std::function<void()>> resets;
    Engine* engine = nullptr;
    int system = 0;
};

Sandbox& S() {
    return Context::Current().Service<Sandbox>();
}

void Emit(const std::string& network, const std::string& kind, const char* op, bool ok) {
    Trace::Emit("ad", {{"network", network}, {"kind", kind}, {"op", op}, {"ok", ok}});
}

namespace an = analytics;

// Logs at most one ad_fill per accepted load, as the exchange clears `requested`. Latency runs up
// to the delivery and so includes the wait for a frame: a load begun at 10.0 and delivered at
// 11.016 logs 1016.
void LogFill(AdUnit::State& st, bool ok, const std::string& error) {
    if (!std::exchange(st.requested, false)) return;
    const double ms = (Time::realtimeSinceStartup() - st.loadAt) * 1000;
    an::Analytics::LogEvent("ad_fill", {{"network", st.network},
                                        {"kind", st.kind},
                                        {"page", st.page},
                                        {"latency_ms", static_cast<std::int64_t>(std::llround(ms))},
                                        {"ok", ok},
                                        {"error", error}});
}

// The certain cases return before the random source is touched, so a fill of 0 or 1 leaves the
// seeded sequence as it was. With 0.25, a draw of 0.1 fills and a draw of 0.25 does not.
bool DrawFill(double fill) {
    if (fill >= 1) return true;
    if (fill <= 0) return false;
    return Random::Value01() < fill;
}

// Copies the callback first: it may replace or drop the unit that holds it.
template <class F, class... Args>
void Call(const F& fn, Args&&... args) {
    if (!fn) return;
    F copy = fn;
    copy(std::forward<Args>(args)...);
}

void TakeScreen(bool taken) {
    auto& s = S();
    s.screenHeld = taken;
    if (Engine* e = Engine::Current()) {
        e->SetScreenTaken(taken);
        e->input().push_back({.kind = InputEvent::Kind::Focus, .on = !taken});
    }
}

// Reports refused loads first, then due loads in creation order. The phase is set before each
// callback, so onLoaded may show the ad at once and onFailed may call Load again.
void DeliverLoads() {
    auto& s = S();
    std::erase_if(s.units, [](const auto& w) { return w.expired(); });
    // Taken out before any callback runs: a load refused during this loop waits for the next frame
    // instead of changing the vector being walked.
    const auto refused = std::move(s.refused);
    s.refused.clear();
    for (const auto& [w, message] : refused)
        if (StatePtr st = w.lock()) {
            Emit(st->network, st->kind, "failed", false);
            if (st->owner) Call(st->owner->onFailed, message);
        }
    const double now = Time::realtimeSinceStartup();
    const auto units = s.units;  // callbacks may make new units
    for (const auto& w : units) {
        StatePtr st = w.lock();
        // The 1e-9 keeps rounding from pushing a load that is due now to another frame.
        if (!st || st->phase != AdUnit::Phase::Loading || st->due > now + 1e-9) continue;
        if (st->fills) {
            st->phase = AdUnit::Phase::Ready;
            LogFill(*st, true, "");
            Emit(st->network, st->kind, "loaded", true);
            if (st->owner) Call(st->owner->onLoaded);
        } else {
            st->phase = AdUnit::Phase::Empty;
            LogFill(*st, false, st->failMessage);
            Emit(st->network, st->kind, "failed", false);
            if (st->owner) Call(st->owner->onFailed, st->failMessage);
        }
    }
}

// `owner` is checked again for each report, because the first onRewarded may destroy the unit; the
// remaining reports are then traced without a callback.
void ReportReward(const std::string& network, const std::string& kind, const StatePtr& st, int times) {
    for (int i = 0; i < times; ++i) {
        Emit(network, kind, "reward", true);
        if (st && st->owner) Call(st->owner->onRewarded);
    }
}

void DeliverLateRewards() {
    auto& s = S();
    const auto late = std::move(s.late);  // a callback may close and queue again: next frame
    s.late.clear();
    for (const auto& r : late) ReportReward(r.network, r.kind, r.unit.lock(), r.times);
}

// Late rewards go first and closing goes last, so a reward queued by the close below waits for the
// next Tick. With a presenter set, the time limit is ignored.
void Tick() {
    DeliverLateRewards();
    DeliverLoads();
    auto& s = S();
    if (s.screenHeld && !AdSandbox::presenter && Time::realtimeSinceStartup() >= s.showEnd - 1e-9)
        AdSandbox::CloseShowing(s.config.complete);
}

// The whole text must be one number: "0.5" is read, while "0.5s" and an empty text give nullopt.
std::optional<double> Number(std::string_view v) {
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    return d;
}

}  // namespace

// ---- the configuration

std::optional<AdSandboxConfig> ParseAdSandbox(std::string_view text, std::string& error) {
    AdSandboxConfig c;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        // The last item has no comma after it, so npos is cut down to the text's length. A
        // trailing comma leaves an empty item, which is refused below.
        std::size_t end = std::min(text.find(',', start), text.size());
        std::string_view item = text.substr(start, end - start);
        start = end + 1;
        const auto eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::optional<double> value;
        if (eq != std::string_view::npos) value = Number(item.substr(eq + 1));
        // Sought only in the part before '=': "google.fill=0.5" splits into "google" and "fill",
        // and the dot of 0.5 plays no part.
        const auto dot = key.find('.');
        NetworkSandbox* net = nullptr;
        if (dot != std::string_view::npos) {
            std::string_view name = key.substr(0, dot);
            net = name == "google"     ? &c.google
                  : name == "unity"    ? &c.unity
                  : name == "facebook" ? &c.facebook
                                       : nullptr;
            if (!net) {
                error = "no network named \"" + std::string(name) + "\" (google, unity, facebook)";
                return std::nullopt;
            }
            key = key.substr(dot + 1);
        }
        // Each branch tests scope, key and range together, and an item that fits none is an error.
        // Only `value` is accepted both with and without a network. For rewards, 2 passes but 2.5
        // fails, as the cast to int changes it.
        bool ok = false;
        if (net && key == "absent" && eq == std::string_view::npos) {
            net->present = false;
            ok = true;
        } else if (net && key == "late" && eq == std::string_view::npos) {
            net->late = true;
            ok = true;
        } else if (net && key == "fill" && value && *value >= 0 && *value <= 1) {
            net->fill = *value;
            ok = true;
        } else if (key == "value" && value && *value >= 0) {
            (net ? net->value : c.value) = *value;
            ok = true;
        } else if (net && key == "latency" && value && *value >= 0) {
            net->latency = *value;
            ok = true;
        } else if (!net && key == "complete" && value && (*value == 0 || *value == 1)) {
            c.complete = *value == 1;
            ok = true;
        } else if (!net && key == "duration" && value && *value > 0) {
            c.duration = *value;
            ok = true;
        } else if (!net && key == "rewards" && value && *value >= 1 && *value <= 10 &&
                   *value == static_cast<int>(*value)) {
            c.rewards = static_cast<int>(*value);
            ok = true;
        }
        if (!ok) {
            error =
                "cannot read \"" + std::string(item) +
                "\" (NETWORK.fill=0..1, NETWORK.latency=SECONDS, NETWORK.absent, NETWORK.late, complete=0|1, "
                "duration=SECONDS, rewards=1..10, value=USD, NETWORK.value=USD)";
            return std::nullopt;
        }
        if (end == text.size()) break;
    }
    return c;
}

// The old system is removed before its id is overwritten, or Tick would run twice a frame on the
// same engine. Resets run before the lists are cleared, so what they queue is dropped too.
// Configuration, placement and presenter are kept.
void AdSandbox::Install(Engine& engine) {
    auto& s = S();
    if (s.engine == &engine && s.system) engine.RemoveSystem(s.system);
    // An SDK registers its reset when it first makes global state, so each runs once here.
    auto resets = std::move(s.resets);
    s.resets.clear();
    for (auto& reset : resets) reset();
    s.units.clear();
    s.refused.clear();
    s.late.clear();
    s.showing.reset();
    s.screenHeld = false;
    s.bannerVisible = false;
    s.initialized.clear();
    s.engine = &engine;
    s.system = engine.AddSystem(Phase::BeforeWaits, Tick);
    TestAdView::Install(engine);
}

void AdSandbox::Configure(const AdSandboxConfig& config) {
    S().config = config;
}

const AdSandboxConfig& AdSandbox::Config() {
    return S().config;
}

// Matches the capitalised names that units carry, not the lowercase keys of the configuration
// text.
const NetworkSandbox& AdSandbox::Network(std::string_view network) {
    static const NetworkSandbox kDefaults;
    const auto& c = S().config;
    if (network == "Google") return c.google;
    if (network == "Unity") return c.unity;
    if (network == "Facebook") return c.facebook;
    return kDefaults;
}

std::optional<ShownAd> AdSandbox::Showing() {
    const auto& s = S();
    if (!s.screenHeld) return std::nullopt;
    return ShownAd{s.showingNetwork, s.showingKind};
}

double AdSandbox::ShowingLeft() {
    const auto& s = S();
    if (!s.screenHeld) return 0;
    return std::max(0.0, s.showEnd - Time::realtimeSinceStartup());
}

// Releases the ad first and tells the game afterwards: when a callback runs, the screen is free
// and the phase Empty, so it may load or show again. If the unit is gone, the close is still
// traced.
bool AdSandbox::CloseShowing(bool watchedToEnd) {
    auto& s = S();
    if (!s.screenHeld) return false;
    StatePtr st = s.showing.lock();
    s.showing.reset();
    TakeScreen(false);
    const bool rewarded = s.showingKind == "rewarded";
    if (st) st->phase = AdUnit::Phase::Empty;
    // Copied: the callbacks may show the next ad.
    const std::string network = s.showingNetwork, kind = s.showingKind;
    // With rewards=2 a video watched to its end calls onRewarded twice, yet ad_reward below is
    // logged once.
    const int times = rewarded && watchedToEnd ? s.config.rewards : 0;
    const bool late = AdSandbox::Network(network).late;
    if (times > 0)
        an::Analytics::LogEvent("ad_reward", {{"network", network}, {"page", st ? st->page : s.placement}});
    if (!late) ReportReward(network, kind, st, times);
    Emit(network, kind, "closed", watchedToEnd);
    TestAdView::Refresh();
    if (st && st->owner) Call(st->owner->onClosed, watchedToEnd);
    // Queued after onClosed and held weakly: the onRewarded that the unit has at the next delivery
    // is the one called.
    if (late && times > 0) s.late.push_back({st, network, kind, times});
    return true;
}

bool AdSandbox::BannerVisible() {
    return S().bannerVisible;
}

void AdSandbox::SetPlacement(std::string page) {
    S().placement = std::move(page);
}

const std::string& AdSandbox::Placement() {
    return S().placement;
}

// ---- one ad object

AdUnit::AdUnit(std::string network, std::string kind, bool fullScreen) : state_(std::make_shared<State>()) {
    state_->network = std::move(network);
    state_->kind = std::move(kind);
    state_->fullScreen = fullScreen;
    state_->owner = this;
    S().units.push_back(state_);
}

AdUnit::~AdUnit() {
    state_->owner = nullptr;
}

// Decides the outcome now and leaves the telling to DeliverLoads, so no load callback runs inside
// this call. A repeat during Loading is ignored without a trace, and a Ready ad is given up for
// the new load.
void AdUnit::Load() {
    State& st = *state_;
    if (st.phase == Phase::Loading) return;  // its outcome is still to come
    const bool sdkReady = detail::Initialized(st.network);
    const bool showing = st.phase == Phase::Showing;
    Emit(st.network, st.kind, "load", sdkReady && !showing);
    const double now = Time::realtimeSinceStartup();
    if (showing) {
        // The shown ad stays; the refused load is reported like any failure.
        S().refused.emplace_back(state_, "the ad is being shown");
        return;
    }
    st.phase = Phase::Loading;
    // Fails through the normal delivery path, but `requested` is not set, so no analytics event is
    // logged.
    if (!sdkReady) {
        st.due = now;  // reported at the next delivery
        st.fills = false;
        st.failMessage = "SDK not initialised";
        return;
    }
    const NetworkSandbox& net = AdSandbox::Network(st.network);
    st.requested = true;
    st.loadAt = now;
    st.page = S().placement;
    an::Analytics::LogEvent("ad_request", {{"network", st.network}, {"kind", st.kind}, {"page", st.page}});
    st.due = now + net.latency;
    // Drawn here and not at delivery, so the random sequence follows the order of Load calls,
    // whatever the latencies.
    st.fills = DrawFill(net.fill);
    st.failMessage = "No fill";
}

bool AdUnit::Show() {
    auto& s = S();
    State& st = *state_;
    // A unit that is not full-screen may be shown while another ad holds the screen. It also stays
    // Ready, so it can be shown again without a load.
    const bool can = st.phase == Phase::Ready && !(st.fullScreen && s.screenHeld);
    Emit(st.network, st.kind, "show", can);
    if (!can) return false;
    // Replaces the page of the load; ad_reward reports this one at the close.
    st.page = s.placement;
    an::Analytics::LogEvent("ad_show", {{"network", st.network}, {"kind", st.kind}, {"page", st.page}});
    const NetworkSandbox& net = AdSandbox::Network(st.network);
    // A negative network value falls back to the general one, while 0 is a setting of its own:
    // with value=0.02 and google.value=0, Google logs no revenue.
    if (const double value = net.value >= 0 ? net.value : s.config.value; value > 0)
        an::Analytics::LogEvent("ad_revenue", {{"network", st.network},
                                               {"kind", st.kind},
                                               {"page", st.page},
                                               {"value", value},
                                               {"currency", std::string("USD")}});
    if (!st.fullScreen) return true;
    // Shared state is in place before onOpened or the presenter runs. `showEnd` is fixed from the
    // duration configured now, while `complete` and `rewards` are read at the close.
    st.phase = Phase::Showing;
    s.showing = state_;
    s.showingNetwork = st.network;
    s.showingKind = st.kind;
    s.showEnd = Time::realtimeSinceStartup() + s.config.duration;
    TakeScreen(true);
    TestAdView::Refresh();
    Call(onOpened);
    if (AdSandbox::presenter) Call(AdSandbox::presenter, ShownAd{st.network, st.kind});
    return true;
}

// Setting a pending load to Empty makes DeliverLoads skip it, so neither a callback nor ad_fill
// follows. A shown ad keeps its phase until CloseShowing releases the screen.
void AdUnit::Dispose() {
    if (state_->phase != Phase::Showing) state_->phase = Phase::Empty;
    onLoaded = nullptr;
    onFailed = nullptr;
    onOpened = nullptr;
    onRewarded = nullptr;
    onClosed = nullptr;
}

AdUnit::Phase AdUnit::phase() const {
    return state_->phase;
}
const std::string& AdUnit::network() const {
    return state_->network;
}
const std::string& AdUnit::kind() const {
    return state_->kind;
}

namespace detail {
bool Initialized(const std::string& network) {
    auto& m = S().initialized;
    auto it = m.find(network);
    return it != m.end() && it->second;
}
void SetInitialized(const std::string& network) {
    S().initialized[network] = true;
}
// Good for one Install, which empties the list; a later one needs a new registration.
void OnReset(std::function<void()> reset) {
    S().resets.push_back(std::move(reset));
}
void SetBannerVisible(bool visible) {
    if (S().bannerVisible == visible) return;
    S().bannerVisible = visible;
    TestAdView::Refresh();
}
}  // namespace detail

}  // namespace rl::sdk
