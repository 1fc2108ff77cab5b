/*
 * Puts the Google-style ad calls on top of AdUnit: interstitial, rewarded video and banner each
 * own a unit and pass its callbacks on as their own events. State shared by the three, such as the
 * last request and the single rewarded video, lives in a per-context service reached through G().
 * Loads go down to the unit, and results come back through the lambdas set in the constructors.
 */
#include "platform/sdk/ads/google.h"

#include "platform/core/context.h"
#include "platform/sdk/ads/sandbox.h"

namespace rl::sdk::google {
namespace {
constexpr const char* kNetwork = "Google";

struct Sdk {
    std::string appId;
    AdRequest lastRequest;
    std::unique_ptr<RewardBasedVideoAd> rewarded;
    bool resetRegistered = false;
};
Sdk& G() {
    Sdk& g = Context::Current().Service<Sdk>();
    if (!g.resetRegistered) {
        // Set before registering, so the G() call inside the reset function finds it true and
        // doesn't register a second time. The reset clears it last, and the next G() call
        // registers again.
        g.resetRegistered = true;
        detail::OnReset([] {
            Sdk& s = G();
            s.appId.clear();
            s.lastRequest = {};
            // Destroys the rewarded video, so a reference obtained from Instance() must not be
            // kept across a reset.
            s.rewarded.reset();
            s.resetRegistered = false;
        });
    }
    return g;
}

template <class F, class... Args>
void Fire(const F& fn, Args&&... args) {
    if (!fn) return;
    // Runs a copy because the callback may clear or replace the member it came from, as Destroy()
    // does, and that would destroy the function while it is running.
    F copy = fn;
    copy(std::forward<Args>(args)...);
}
}  // namespace

void MobileAds::Initialize(const std::string& appId) {
    G().appId = appId;
    detail::SetInitialized(kNetwork);
}

const std::string& MobileAds::InitializedAppId() {
    return G().appId;
}

bool MobileAds::IsInitialized() {
    return detail::Initialized(kNetwork);
}

const AdRequest& MobileAds::LastRequest() {
    return G().lastRequest;
}

// ---- interstitials

InterstitialAd::InterstitialAd(std::string unitId, std::string traceKind)
    : unitId_(std::move(unitId)), unit_(std::make_unique<AdUnit>(kNetwork, std::move(traceKind), true)) {
    // The lambdas hold this object's address, so it must stay in place while the unit can still
    // call back.
    unit_->onLoaded = [this] { Fire(onLoaded); };
    unit_->onFailed = [this](const std::string& m) { Fire(onFailedToLoad, m); };
    unit_->onOpened = [this] { Fire(onOpening); };
    unit_->onClosed = [this](bool) { Fire(onClosed); };
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    G().lastRequest = request;
    if (unit_) unit_->Load();
}

bool InterstitialAd::IsLoaded() const {
    return unit_ && unit_->ready();
}

bool InterstitialAd::Show() {
    return unit_ && unit_->Show();
}

void InterstitialAd::Destroy() {
    // Called from its own closed event too: the unit goes once that event has returned.
    if (unit_) unit_->Dispose();
    onLoaded = onOpening = onClosed = onLeavingApplication = nullptr;
    onFailedToLoad = nullptr;
}

// ---- the rewarded video

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    Sdk& g = G();
    if (!g.rewarded) g.rewarded = std::make_unique<RewardBasedVideoAd>();
    return *g.rewarded;
}

RewardBasedVideoAd::RewardBasedVideoAd() : unit_(std::make_unique<AdUnit>(kNetwork, "rewarded", true)) {
    unit_->onLoaded = [this] { Fire(onLoaded); };
    unit_->onFailed = [this](const std::string& m) { Fire(onFailedToLoad, m); };
    // One opening of the unit yields two events, always onOpening before onStarted.
    unit_->onOpened = [this] {
        Fire(onOpening);
        Fire(onStarted);
    };
    unit_->onRewarded = [this] { Fire(onRewarded); };
    unit_->onClosed = [this](bool) { Fire(onClosed); };
}

// The second argument is ignored; only the request is recorded.
void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string&) {
    G().lastRequest = request;
    unit_->Load();
}

bool RewardBasedVideoAd::IsLoaded() const {
    return unit_->ready();
}

bool RewardBasedVideoAd::Show() {
    return unit_->Show();
}

// ---- the banner

BannerView::BannerView(std::string, AdSize size, AdPosition position)
    : unit_(std::make_unique<AdUnit>(kNetwork, "banner", false)), size_(size), position_(position) {
    unit_->onLoaded = [this] {
        // Published before the event, so nothing here touches the banner after the game's callback
        // has run.
        Publish();
        Fire(onLoaded);
    };
    unit_->onFailed = [this](const std::string& m) { Fire(onFailedToLoad, m); };
}

BannerView::~BannerView() {
    detail::SetBannerVisible(false);
}

void BannerView::LoadAd(const AdRequest& request) {
    G().lastRequest = request;
    unit_->Load();
}

void BannerView::Show() {
    // Remembered even if no ad is ready yet: the onLoaded handler publishes again, using this
    // flag.
    visible_ = true;
    unit_->Show();
    Publish();
}

void BannerView::Hide() {
    visible_ = false;
    Publish();
}

void BannerView::Publish() {
    detail::SetBannerVisible(visible_ && unit_->ready());
}

}  // namespace rl::sdk::google
