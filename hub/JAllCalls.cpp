/*
 * Passes the game's static calls on to whichever placement controller or ads hub is alive at that
 * moment, so callers hold a reference to neither. Rewards travel the other way: Awake puts
 * CallBackVideo into the controller's static reward hook, and an earned reward goes through it to
 * the callback the game has set. The run's counters and flags are statics that outlive the
 * component, so ResetRunState has to clear them for a new run.
 */
#include "hub/JAllCalls.h"

#include <charconv>

#include "ads/JAdController.h"
#include "ads/Stub.h"
#include "ads/UserAge.h"
#include "hub/JAdsHandler.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"

namespace rl {
namespace {

// The shortest text that reads back as the same float, whatever the locale: 0.75f gives "0.75",
// not "0.750000".
std::string Text(float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

void Facade(const char* call, const std::string& args = {}) {
    Trace::Emit("facade", {{"call", call}, {"args", args}});
}

JAdController* Controller() {
    return JAdController::instance.alive();
}
JAdsHandler* Hub() {
    return JAdsHandler::instance.alive();
}

}  // namespace

// Leaves onVideoReward and onFocusReturn alone: other code sets them, and a handler set before the
// reset has to survive it.
void JAllCalls::ResetRunState() {
    bigAdShownedCount = 0;
    isBannerShowned = false;
    freeCreditType.clear();
    nativeOutTime = 0;
    subscriptionCount = 0;
    showingRatePopUp = false;
}

void JAllCalls::Awake() {
    instance = this;
    JAdController::onRewardEarned = &JAllCalls::CallBackVideo;
}

// A facade that a later one has replaced returns early; otherwise its going would unhook rewards
// from the one still in use.
void JAllCalls::OnDestroy() {
    if (instance.get() != this) return;
    instance.reset();
    JAdController::onRewardEarned = nullptr;
}

void JAllCalls::OnApplicationFocus(bool focus) {
    // Losing focus never changes anything.
    if (!focus || !onFocusReturn) return;
    // Runs a copy, because the handler may replace or clear the static, and a std::function must
    // not be destroyed while it runs.
    auto fn = onFocusReturn;
    fn(*this);
}

void JAllCalls::ShowAdAt(eJAdsPage at, float xval, float yval) {
    const std::string name(NameOf(at));
    Facade("ShowAdAt", name + "," + Text(xval) + "," + Text(yval));
    if (JAdController* c = Controller()) c->ShowAd(name, xval, yval);
}

// The counter stays 0 until ShowBigAd succeeds, then counts the further calls: a failed try, a
// success and one more call leave 0, 1, 2. The menu placement is asked for each time, whether or
// not the big ad showed.
void JAllCalls::ShowAdvanceAd() {
    Facade("ShowAdvanceAd");
    // The big ad shows at most once per run, at the first scene start at which it is ready.
    if (bigAdShownedCount > 0)
        ++bigAdShownedCount;
    else if (ShowBigAd())
        ++bigAdShownedCount;
    ShowAdAt(eJAdsPage::menu, 0.75f, 0.75f);
}

void JAllCalls::ShowLoadingAds() {
    Facade("ShowLoadingAds");
    if (JAdController* c = Controller()) c->ShowLoadingAds();
}

void JAllCalls::ShowDirectAds() {
    Facade("ShowDirectAds");
    if (JAdController* c = Controller()) c->ShowDirectAds();
}

void JAllCalls::ShowBanner() {
    Facade("ShowBanner");
    if (JAdController* c = Controller()) c->ShowBanner();
    // Records the request, even with no controller to carry it out; BannerVisible tells what is
    // really on the screen.
    isBannerShowned = true;
}

void JAllCalls::HideBanner() {
    Facade("HideBanner");
    if (JAdController* c = Controller()) c->HideBanner();
    isBannerShowned = false;
}

void JAllCalls::ShowRewardedVideo() {
    Facade("ShowRewardedVideo");
    if (JAdController* c = Controller()) c->ShowRewardedVideo();
}

void JAllCalls::CallBackVideo() {
    Facade("CallBackVideo");
    // Stamped before the callback runs, so that game code asking for ads from inside it already
    // meets the restarted timer.
    if (JAdController* c = Controller()) c->previousTimeRewardedOrIVR = Time::time();
    if (onVideoReward) {
        auto fn = onVideoReward;  // the game may replace it while it runs
        fn();
    } else {
        Stub("GameManager.VideoCallBack");
    }
}

bool JAllCalls::IsAdsDisable() {
    Facade("IsAdsDisable");
    return Controller() && JAdController::IsAdsdisable;
}

void JAllCalls::ShowCSmallBanner() {
    Facade("ShowCSmallBanner");
    if (JAdsHandler* h = Hub()) h->ShowCBannerAds();
}

bool JAllCalls::ShowBigAd() {
    Facade("ShowBigAd");
    JAdsHandler* h = Hub();
    // False without a hub, which lets ShowAdvanceAd try again on its next call.
    return h && h->ShowCBigAds();
}

void JAllCalls::ShowNewsAd() {
    Facade("ShowNewsAd");
    if (JAdsHandler* h = Hub()) h->ShowNewsAds();
}

bool JAllCalls::IsNewsAdsAvailable() {
    Facade("IsNewsAdsAvailable");
    JAdsHandler* h = Hub();
    return h && h->IsNewsAdsAvailable();
}

void JAllCalls::ShowMoreGames() {
    Facade("ShowMoreGames");
    if (JAdsHandler* h = Hub()) h->ShowMoreGame();
}

void JAllCalls::HideAll() {
    Facade("HideAll");
    if (JAdsHandler* h = Hub()) h->HideAll();
}

void JAllCalls::ShowExitPage() {
    Facade("ShowExitPage");
    if (JAdsHandler* h = Hub()) h->ShowExitPage();
}

bool JAllCalls::BannerVisible() {
    return sdk::AdSandbox::BannerVisible();
}

bool JAllCalls::ExitPageShown() {
    const JAdsHandler* h = Hub();
    const GameObject* page = h ? h->exitPage.alive() : nullptr;
    const Canvas* canvas = h ? h->canvas_Ads.alive() : nullptr;
    // The page object and the overlay canvas are switched separately, so both must be on;
    // activeInHierarchy also covers a parent that is off.
    return page && page->activeInHierarchy() && canvas && canvas->enabled();
}

void JAllCalls::ShowExitPage2() {
    Facade("ShowExitPage2");
    if (JAdsHandler* h = Hub()) h->ShowExitPage2();
}

void JAllCalls::ShowFreeCredit() {
    Facade("ShowFreeCredit");
    if (JAdsHandler* h = Hub()) h->ShowFreeCredit();
}

int JAllCalls::GetAge() {
    return StoredUserAge();
}

void JAllCalls::SetAge(int val) {
    Facade("SetAge", std::to_string(val));
    PlayerPrefs::SetInt("UserAge", val);
}

void JAllCalls::SendAnalyticsUserAt(const std::string& page) {
    Facade("SendAnalyticsUserAt", page);
}

}  // namespace rl
