/*
 * Keeps one AdUnit for each of three named placements in per-context state and turns what the
 * units report into listener calls and show results. Initialize must come first: until then there
 * are no placements, so IsReady and Show answer false. From then on a placement goes round by
 * itself: load, ready, shown, closed, load again. Show swaps in handlers that carry the caller's
 * callback, and its close handler starts the next load as the one from Initialize does.
 */
#include "platform/sdk/ads/unity.h"

#include <map>
#include <memory>

#include "platform/core/context.h"
#include "platform/sdk/ads/ad_unit.h"

namespace rl::sdk::unity {
namespace {
constexpr const char* kNetwork = "Unity";

struct Sdk {
    bool initialized = false;
    bool resetRegistered = false;
    std::string gameId;
    std::map<std::string, std::unique_ptr<AdUnit>> placements;
    Listener listener;
};

// The flag is set before the handler is registered. The reset replaces the whole Sdk, flag
// included, so the next use registers again.
Sdk& U() {
    Sdk& u = Context::Current().Service<Sdk>();
    if (!u.resetRegistered) {
        u.resetRegistered = true;
        detail::OnReset([] { U() = Sdk{}; });
    }
    return u;
}

const char* KindOf(const std::string& placement) {
    if (placement == "display") return "interstitial";
    if (placement == "video") return "skip";
    if (placement == "rewardedVideo") return "rewarded";
    return "other";
}

// Null for an unknown name and for any name before Initialize.
AdUnit* Placement(const std::string& name) {
    auto& p = U().placements;
    auto it = p.find(name);
    return it == p.end() ? nullptr : it->second.get();
}

// Copies the callback first: it may replace the listener.
template <class F, class... Args>
void Tell(const F& fn, const Args&... args) {
    if (!fn) return;
    F copy = fn;
    copy(args...);
}

void LoadPlacement(AdUnit* unit, const std::string& name) {
    // A load already under way goes on; only a new one is reported.
    if (!unit->loading()) Tell(U().listener.onLoadStarted, name);
    unit->Load();
}
}  // namespace

bool Advertisement::IsSupported() {
    return true;
}

// A second call changes nothing, not even the game id.
void Advertisement::Initialize(const std::string& gameId, bool) {
    Sdk& u = U();
    if (u.initialized) return;
    u.initialized = true;
    u.gameId = gameId;
    detail::SetInitialized(kNetwork);
    for (const char* name : {"display", "video", "rewardedVideo"}) {
        // The handlers hold the bare pointer; the unit owns them and the map owns the unit. They
        // are set before the first load starts, so its outcome finds them in place.
        auto unit = std::make_unique<AdUnit>(kNetwork, KindOf(name), true);
        AdUnit* raw = unit.get();
        const std::string placement = name;
        // Shown placements load their next ad once the player is back.
        unit->onClosed = [raw, placement](bool) { LoadPlacement(raw, placement); };
        unit->onLoaded = [placement] { Tell(U().listener.onReady, placement); };
        unit->onFailed = [placement](const std::string& m) { Tell(U().listener.onFailed, placement, m); };
        u.placements[name] = std::move(unit);
        LoadPlacement(raw, placement);
    }
}

bool Advertisement::IsInitialized() {
    return U().initialized;
}

const std::string& Advertisement::GameId() {
    return U().gameId;
}

bool Advertisement::IsReady() {
    return IsReady(kDefaultPlacement);
}

bool Advertisement::IsReady(const std::string& placement) {
    AdUnit* p = Placement(placement);
    return p && p->ready();
}

bool Advertisement::Show(const std::string& placement) {
    return Show(placement, {});
}

bool Advertisement::Show(const std::string& placement, const ShowOptions& options) {
    AdUnit* p = Placement(placement);
    // The handlers are replaced only once the show has begun; a refused show leaves the earlier
    // ones working.
    auto report = options.resultCallback;
    if (!p || !p->Show()) {
        if (report) report(ShowResult::Failed);
        return false;
    }
    // A rewarded placement reports Finished when its reward is earned (which an SDK may report more
    // than once); any other placement when it closes after being watched to its end.
    const bool rewarded = p->kind() == "rewarded";
    p->onRewarded = [report] {
        if (report) report(ShowResult::Finished);
    };
    // Loading first means the listener hears onLoadStarted before onClosed. A rewarded ad watched
    // to its end reports nothing here, since onRewarded gives its Finished; closed early it
    // reports Skipped.
    p->onClosed = [p, placement, report, rewarded](bool watched) {
        LoadPlacement(p, placement);
        Tell(U().listener.onClosed, placement, watched);
        if (report && !(rewarded && watched)) report(watched ? ShowResult::Finished : ShowResult::Skipped);
    };
    return true;
}

void Advertisement::SetListener(Listener listener) {
    U().listener = std::move(listener);
}

}  // namespace rl::sdk::unity
