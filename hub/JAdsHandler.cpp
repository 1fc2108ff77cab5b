/*
 * Decides which promotion page is on screen and switches the page objects, their overlay and the
 * ads root. A page request first works out a refusal text from the configuration and the promotion
 * components; when it is empty, the other pages are hidden and the wanted one is shown. `refusal`
 * keeps the outcome for the console's facade command, and `isShowing` tells that a page is up. The
 * controller starts the promotion and switches on the ads through two static hooks that Awake sets
 * and OnDestroy clears.
 */
#include "hub/JAdsHandler.h"

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "hub/JAllCalls.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/ads/google.h"
#include "platform/ui/image.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameList.h"
#include "promo/SmallAd2017.h"

namespace rl {
namespace {

// The pointer leads into the component and is good only while that lives, so callers fetch it for
// each request and do not store it. Null when there is no live component.
const AdsDataHelper* Config() {
    const AdsDataHelperComponent* h = AdsDataHelperComponent::instance.alive();
    return h ? &h->config : nullptr;
}

// The network banner's strip at the top of the screen, in the overlay's canvas units: the standard
// banner's height.
constexpr float kBannerHeight = static_cast<float>(sdk::google::AdSize::Banner().height);

void Place(RectTransform* rect, Vec2 at) {
    if (!rect) return;
    rect->anchoredPosition = at;
    Trace::Emit("layout", {{"obj", rect->gameObject().name}, {"x", at.x}, {"y", at.y}});
}

}  // namespace

void JAdsHandler::Awake() {
    instance = this;
    _bigAd2017 = gameObject().GetComponent<BigAd2017>();
    _smallAd2017 = gameObject().GetComponent<SmallAd2017>();
    _moreGame2017 = gameObject().GetComponent<JMoreGameList>();
    // HideAll invokes this method by its name, so the text here and there must match.
    Method("ResetIsShowing", &JAdsHandler::ResetIsShowing);
    // The hooks are static and can outlive this object, so they look up the live hub when called
    // instead of capturing `this`.
    JAdController::onConfiguration = [] {
        if (JAdsHandler* hub = instance.alive()) hub->StartPromotion();
    };
    JAdController::onAdsEnabled = [] {
        if (JAdsHandler* hub = instance.alive()) hub->SwitchOnAds();
    };
}

void JAdsHandler::OnDestroy() {
    // If another hub has taken over `instance`, the hooks serve that one and must be left in
    // place.
    if (instance.get() != this) return;
    instance.reset();
    JAdController::onConfiguration = nullptr;
    JAdController::onAdsEnabled = nullptr;
}

void JAdsHandler::StartPromotion() {
    if (BigAd2017* big = _bigAd2017.alive()) big->Initialize();
    if (JMoreGameList* catalogue = _moreGame2017.alive()) catalogue->FetchData();
}

void JAdsHandler::SwitchOnAds() {
    // Skips a part that is absent and returns null for it, so a set-up may leave out any of these
    // objects.
    auto on = [](const Ref<GameObject>& part) {
        GameObject* g = part.alive();
        if (g) g->SetActive(true);
        return g;
    };
    on(adsParent);
    on(gameServices);
    GameObject* notification = on(notifcation);
    on(firebaseManager);
    // Sent only once the notification object and firebaseManager have been switched on; keep this
    // order when adding parts.
    if (notification) notification->SendMessage("InitializeNotification");
    on(reviewManager);
    on(jFacebook);
}

// Does nothing when the page is already in the wanted state, so the `promo` trace holds real
// changes only and hiding every page in turn adds no noise.
void JAdsHandler::Switch(const Ref<GameObject>& page, const char* name, bool on) {
    GameObject* g = page.alive();
    if (!g || g->activeSelf() == on) return;
    g->SetActive(on);
    Trace::Emit("promo", {{"page", name}, {"on", on}});
}

// The catalogue is made of several objects, but is traced as one page, and only if at least one of
// them changed.
void JAdsHandler::SwitchMoreGame(bool on) {
    bool changed = false;
    for (const auto& part : moreGameContent)
        if (GameObject* g = part.alive(); g && g->activeSelf() != on) {
            g->SetActive(on);
            changed = true;
        }
    if (changed) Trace::Emit("promo", {{"page", "moreGame"}, {"on", on}});
}

void JAdsHandler::Overlay(bool on) {
    if (Canvas* c = canvas_Ads.alive()) c->SetEnabled(on);
    if (GameObject* cam = camera_Ads.alive()) cam->SetActive(on);
}

// Does not hide the other pages. A caller that wants this one alone calls HideAllToShow before it,
// not after, because that also switches the overlay off.
void JAdsHandler::Show(const Ref<GameObject>& page, const char* name, bool markShowing) {
    Switch(page, name, true);
    Overlay(true);
    if (markShowing) isShowing = true;
}

// ---- pages

namespace {

// Why a page's condition fails: the first of the checks, in the order they are made, that fails.
std::string FirstFailing(std::initializer_list<std::pair<bool, const char*>> checks) {
    // All the conditions are evaluated before this function is entered, so an earlier check does
    // not protect a later one. This is why the callers repeat the null test in each: without a
    // configuration, `config && config->showCBanner` is simply false, and the first check supplies
    // the reason.
    for (const auto& [holds, why] : checks)
        if (!holds) return why;
    return {};
}

constexpr const char* kNoComponents = "the promotion components are missing";

}  // namespace

void JAdsHandler::ShowExitPage() {
    const JMoreGameList* catalogue = _moreGame2017.alive();
    const AdsDataHelper* config = Config();
    refusal =
        FirstFailing({{catalogue && config, kNoComponents},
                      {catalogue && catalogue->isExitPicReady, "the exit picture is not ready"},
                      {config && config->exitGame.showAds, "the configuration's exit game is switched off"}});
    // A refused request returns before anything is hidden, so the page on screen stays.
    if (!refusal.empty()) return;
    HideAllToShow();
    Show(exitPage, "exitPage");
}

void JAdsHandler::ShowExitPage2() {
    const JMoreGameList* catalogue = _moreGame2017.alive();
    const AdsDataHelper* config = Config();
    refusal =
        FirstFailing({{catalogue && config, kNoComponents},
                      {catalogue && catalogue->isMoreGameReady, "the catalogue is not ready"},
                      {config && config->exitGame.showAds, "the configuration's exit game is switched off"}});
    if (!refusal.empty()) return;
    HideAllToShow();
    Show(exitpage2, "exitpage2");
}

// Returns the reason without storing it, so CanShowNewsAds can be asked at any time without
// changing `refusal`.
std::string JAdsHandler::NewsRefusal() const {
    const AdsDataHelper* config = Config();
    const BigAd2017* big = _bigAd2017.alive();
    return FirstFailing(
        {{config && big, kNoComponents},
         {config && !config->moreGameList.empty(), "the configuration's more-games list is empty"},
         {config && config->bigAdGame.showAds, "the configuration's big-ad game is switched off"},
         {big && big->canShow, "the big ad's picture is not ready"}});
}

bool JAdsHandler::CanShowNewsAds() const {
    return NewsRefusal().empty();
}

bool JAdsHandler::ShowCBigAds() {
    refusal = NewsRefusal();
    if (!refusal.empty()) return false;
    HideAllToShow();
    // The link returned here is kept for OnCloseBigAd, which may open it on the first close.
    if (BigAd2017* big = _bigAd2017.alive()) closeUrl = big->ShowBigAd();
    Show(bigAd, "bigAd");
    return true;
}

void JAdsHandler::ShowNewsAds() {
    // Hides before checking, unlike the other pages, because something is shown in either case:
    // the news, or the page saying there are none. `refusal` still holds the reason in the second
    // case.
    HideAllToShow();
    Overlay(true);
    refusal = NewsRefusal();
    if (refusal.empty())
        Show(newsAdsAvailable, "newsAdsAvailable");
    else
        Show(newsAdsUnAvailable, "newsAdsUnAvailable");
}

void JAdsHandler::ShowCBannerAds() {
    const SmallAd2017* banner = _smallAd2017.alive();
    const AdsDataHelper* config = Config();
    refusal =
        FirstFailing({{banner && config, kNoComponents},
                      {banner && banner->canShow, "the banner holds no picture yet"},
                      {config && config->showCBanner, "the configuration's small banner is switched off"}});
    if (!refusal.empty()) return;
    HideAllToShow();
    // Passes false so that the small banner does not set isShowing; only the other pages count as
    // showing.
    Show(smallAd, "smallAd", false);
}

void JAdsHandler::ShowMoreGame() {
    const JMoreGameList* catalogue = _moreGame2017.alive();
    const AdsDataHelper* config = Config();
    refusal = FirstFailing(
        {{catalogue && config, kNoComponents},
         {catalogue && catalogue->isMoreGameReady, "the catalogue is not ready"},
         {config && !config->moreGameList.empty(), "the configuration's more-games list is empty"},
         {config && !config->moreGameList.empty() && config->moreGameList.front().showAds,
          "the configuration's more-games switch is off"}});
    if (refusal.empty()) {
        // While the game has the network banner up (or on its way) the panel sits half the banner's
        // height lower; as it shrinks to fit the screen (it fits its parent), it then keeps the
        // banner's whole height clear at the top at every window size.
        Place(rectMoreGame.alive(), {0, JAllCalls::isBannerShowned ? -kBannerHeight / 2 : 0.0f});
        HideAllToShow();
        // The catalogue has several objects, so Show cannot be used; the next lines do the rest of
        // its work by hand.
        SwitchMoreGame(true);
        Overlay(true);
        isShowing = true;
        return;
    }
    // When the catalogue cannot be shown, the store page is opened instead. The pages on screen
    // stay as they are, and `refusal` keeps the reason.
    OpenAppStore();
}

void JAdsHandler::ShowFreeCredit() {
    refusal.clear();
    // Laid on top of whatever is shown.
    Show(freeCreditPage, "freeCreditPage");
}

// Clears the way for another page. In contrast to HideAll it leaves the free-credit page,
// isShowing and the banner's tween alone, and schedules nothing.
void JAdsHandler::HideAllToShow() {
    SwitchMoreGame(false);
    Switch(smallAd, "smallAd", false);
    Switch(bigAd, "bigAd", false);
    Switch(exitPage, "exitPage", false);
    Switch(exitpage2, "exitpage2", false);
    Overlay(false);
    Switch(newsAdsUnAvailable, "newsAdsUnAvailable", false);
    Switch(newsAdsAvailable, "newsAdsAvailable", false);
}

void JAdsHandler::HideAll() {
    SwitchMoreGame(false);
    Switch(smallAd, "smallAd", false);
    if (SmallAd2017* banner = _smallAd2017.alive()) banner->DeTween();
    Switch(bigAd, "bigAd", false);
    Switch(exitPage, "exitPage", false);
    // The second exit page and the news pages go too: left on, they would come back under the
    // free-credit page, which is shown without hiding first.
    Switch(exitpage2, "exitpage2", false);
    Switch(newsAdsUnAvailable, "newsAdsUnAvailable", false);
    Switch(newsAdsAvailable, "newsAdsAvailable", false);
    Overlay(false);
    Switch(freeCreditPage, "freeCreditPage", false);
    // isShowing is not cleared at once: the reset is left to ResetIsShowing, a quarter of a second
    // later.
    Invoke("ResetIsShowing", 0.25);
}

void JAdsHandler::HideMoreGame() {
    // Takes away the catalogue alone; the overlay and isShowing keep their state.
    SwitchMoreGame(false);
}

// ---- controls

void JAdsHandler::OnCloseBigAd() {
    const BigAd2017* big = _bigAd2017.alive();
    // With canclickable set, the first close raises noOfTimeClose from 0 to 1 and opens the link,
    // and the second falls through to HideAll. A refused link closes the ad at once and leaves the
    // count at 0.
    if (noOfTimeClose == 0 && big && big->canclickable) {
        // A link that would open nothing (an empty one, one the opener refuses) would leave the
        // player tapping a close that does nothing: the big ad closes, and the log says why.
        if (const std::string why = UrlOpener::Refusal(closeUrl); !why.empty()) {
            Debug::Log("big ad: its close opens no store page (the link is refused: " + why + "); it closes");
            HideAll();
            return;
        }
        ++noOfTimeClose;
        OpenUrl(closeUrl);  // the big ad stays on screen
        return;
    }
    HideAll();
}

void JAdsHandler::OnCloseSmallAd() {
    if (SmallAd2017* banner = _smallAd2017.alive()) banner->Close();
    GameObject* page = smallAd.alive();
    // The banner component is closed in any case, but if its page is not up the overlay may belong
    // to another page, so it must not be switched off below.
    if (!page || !page->activeSelf()) return;
    Switch(smallAd, "smallAd", false);
    // The banner is shown alone on the overlay: nothing is left on it.
    Overlay(false);
}

void JAdsHandler::OnShowInfoExitPage() {
    // The first part stands for all of them: if it is on, every part goes off, else every part
    // goes on. An empty list or a missing first part counts as off, so parts that have drifted
    // apart are brought back in step.
    const GameObject* first = exitPageInfoContent.empty() ? nullptr : exitPageInfoContent.front().alive();
    SetInfoContentVisibilityTo(!(first && first->activeSelf()));
}

void JAdsHandler::SetInfoContentVisibilityTo(bool val) {
    for (const auto& part : exitPageInfoContent)
        if (GameObject* g = part.alive()) g->SetActive(val);
}

void JAdsHandler::OpenAppStore() {
    OpenUrl(JAds::moreGameUrlAndroid);
}

void JAdsHandler::OpenUrl(const std::string& url) {
    UrlOpener::Open(url);
}

void JAdsHandler::ChangePositionOfCBanner(const std::string& type) {
    // Both accepted words lead to the same fixed position; any other text leaves the banner where
    // it is.
    if (type != "Fail" && type != "Com") return;
    const SmallAd2017* banner = _smallAd2017.alive();
    const Image* pic = banner ? banner->adPic.alive() : nullptr;
    // Place ignores a null rect, so a picture without a RectTransform needs no check here.
    if (pic) Place(pic->gameObject().GetComponent<RectTransform>(), {115, -47});
}

}  // namespace rl
