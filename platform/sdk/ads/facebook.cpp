/*
 * Wraps one sandbox ad unit per ad object and turns the unit's events into this SDK's named
 * callbacks. The constructor hooks lambdas into the unit; the game then sets its callbacks,
 * registers a receiver, loads, and shows once IsValid() is true. Each event is dropped when the
 * registered receiver no longer lives. Load results arrive from an engine frame, while the
 * impression callback runs inside Show(), before it returns true.
 */
#include "platform/sdk/ads/facebook.h"

#include "platform/core/gameobject.h"
#include "platform/sdk/ads/ad_unit.h"

namespace rl::sdk::facebook {
namespace {
constexpr const char* kNetwork = "Facebook";

// Runs a copy, because the callback may replace or destroy the member it was started from. An
// unset callback is skipped.
template <class F, class... Args>
void Fire(const F& fn, Args&&... args) {
    if (!fn) return;
    F copy = fn;
    copy(std::forward<Args>(args)...);
}
}  // namespace

void AudienceNetwork::Initialize() {
    detail::SetInitialized(kNetwork);
}

bool AudienceNetwork::IsInitialized() {
    return detail::Initialized(kNetwork);
}

// Callbacks go only to a receiver that still exists.
struct InterstitialAd::Impl {
    AdUnit unit{kNetwork, "interstitial", true};
    Ref<GameObject> receiver;
    bool registered = false;
    // An ad that was never registered is not "gone", so its callbacks still run; only a registered
    // object that has since died silences them.
    bool receiverGone() const { return registered && !receiver.alive(); }
};

InterstitialAd::InterstitialAd(std::string placementId)
    : placementId_(std::move(placementId)), impl_(std::make_unique<Impl>()) {
    Impl* i = impl_.get();
    i->unit.onLoaded = [this, i] {
        if (!i->receiverGone()) Fire(interstitialAdDidLoad);
    };
    i->unit.onFailed = [this, i](const std::string& e) {
        if (!i->receiverGone()) Fire(interstitialAdDidFailWithError, e);
    };
    i->unit.onOpened = [this, i] {
        if (!i->receiverGone()) Fire(interstitialAdWillLogImpression);
    };
    i->unit.onClosed = [this, i](bool) {
        if (i->receiverGone()) return;
        // Closing ends the ad's activity; the receiver may dispose of this ad in either callback.
        auto destroyed = interstitialAdActivityDestroyed;
        Fire(interstitialAdDidClose);
        Fire(destroyed);
    };
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::Register(GameObject* receiver) {
    impl_->receiver = receiver;
    impl_->registered = true;
}
void InterstitialAd::LoadAd() {
    impl_->unit.Load();
}
bool InterstitialAd::IsValid() const {
    return impl_->unit.ready();
}
bool InterstitialAd::Show() {
    return impl_->unit.Show();
}
// Also drops the lambdas set in the constructor, so a later LoadAd() can make IsValid() true but
// calls nobody. An ad on screen stays there until it is closed.
void InterstitialAd::Dispose() {
    impl_->unit.Dispose();
}

struct RewardedVideoAd::Impl {
    AdUnit unit{kNetwork, "rewarded", true};
    Ref<GameObject> receiver;
    bool registered = false;
    bool receiverGone() const { return registered && !receiver.alive(); }
};

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : placementId_(std::move(placementId)), impl_(std::make_unique<Impl>()) {
    Impl* i = impl_.get();
    i->unit.onLoaded = [this, i] {
        if (!i->receiverGone()) Fire(rewardedVideoAdDidLoad);
    };
    i->unit.onFailed = [this, i](const std::string& e) {
        if (!i->receiverGone()) Fire(rewardedVideoAdDidFailWithError, e);
    };
    i->unit.onOpened = [this, i] {
        if (!i->receiverGone()) Fire(rewardedVideoAdWillLogImpression);
    };
    // Comes before the close callback, unless the network is configured as late: then it follows
    // at the next frame.
    i->unit.onRewarded = [this, i] {
        if (!i->receiverGone()) Fire(rewardedVideoAdComplete);
    };
    i->unit.onClosed = [this, i](bool) {
        if (i->receiverGone()) return;
        // Taken before the close callback runs, since that may destroy this ad and the member with
        // it.
        auto destroyed = rewardedVideoAdActivityDestroyed;
        Fire(rewardedVideoAdDidClose);
        Fire(destroyed);
    };
}

RewardedVideoAd::~RewardedVideoAd() = default;

void RewardedVideoAd::Register(GameObject* receiver) {
    impl_->receiver = receiver;
    impl_->registered = true;
}
void RewardedVideoAd::LoadAd() {
    impl_->unit.Load();
}
bool RewardedVideoAd::IsValid() const {
    return impl_->unit.ready();
}
bool RewardedVideoAd::Show() {
    return impl_->unit.Show();
}
void RewardedVideoAd::Dispose() {
    impl_->unit.Dispose();
}

}  // namespace rl::sdk::facebook
