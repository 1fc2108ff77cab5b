#pragma once
// The ads hub: shows the maker's own promotion pages (the two exit pages, the big ad, the news
// pages, the more-games page, the small banner and the free-credit page) on an overlay canvas with
// its own camera, one at a time, and hides them again. It sits on the kept framework object with
// the catalogue, the big ad and the small banner, and holds the ads root with the network adapters.
//
// Traced: `promo` {page, on} when a page is switched on or off (the page fields' names, and
// "moreGame" for the more-games page); `layout` {obj, x, y} when the hub places an element.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class BigAd2017;
class SmallAd2017;
class JMoreGameList;

class JAdsHandler : public Component {
public:
    Ref<Canvas> canvas_Ads;  // the overlay canvas of every promotion page; enabled while one shows
    static inline Ref<JAdsHandler> instance;
    Ref<BigAd2017> _bigAd2017;
    Ref<SmallAd2017> _smallAd2017;
    Ref<JMoreGameList> _moreGame2017;
    // Holds the network adapters; switched on by the placement controller's start-up routine.
    Ref<GameObject> adsParent;
    // The objects of the game services, notifications, analytics, social SDK and review manager;
    // switched on by the start-up routine too.
    Ref<GameObject> gameServices, notifcation, firebaseManager, jFacebook, reviewManager;
    bool isShowing = false;  // a promotion page is shown; cleared 0.25 s after HideAll
    Ref<GameObject> exitPage;
    Ref<GameObject> bigAd;
    Ref<GameObject> smallAd;
    Ref<GameObject> camera_Ads;
    Ref<GameObject> exitpage2;
    Ref<GameObject> freeCreditPage;
    Ref<GameObject> newsAdsAvailable;
    Ref<GameObject> newsAdsUnAvailable;
    std::vector<Ref<GameObject>> moreGameContent;
    std::vector<Ref<GameObject>> exitPageInfoContent;
    Ref<RectTransform> rectMoreGame;  // moved down while the network banner is shown
    std::string closeUrl;             // opened by the big ad's first close; set by the big ad
    int noOfTimeClose = 0;            // times that close has opened the link; never reset
    // Why the page last asked for did not show (the news page: why it had no news; the more-games
    // page: why the developer page opened instead); empty when it showed. Traced by the facade's
    // console command as `ret`'s `why`.
    std::string refusal;

    // Publishes the hub, finds the promotion components on the same object and listens to the
    // placement controller (until it goes).
    void Awake() override;
    void OnDestroy() override;

    void ShowExitPage();
    void ShowExitPage2();
    bool ShowCBigAds();
    bool IsNewsAdsAvailable() const { return CanShowNewsAds(); }
    bool CanShowNewsAds() const;
    void ShowNewsAds();
    void ShowCBannerAds();
    void ShowMoreGame();
    void ShowFreeCredit();
    void HideAll();
    void HideAllToShow();
    void HideMoreGame();
    void ResetIsShowing() { isShowing = false; }
    // Controls of the pages.
    void OnCloseBigAd();
    void OnCloseNewsAds() { HideAllToShow(); }
    // The small banner's X: the banner moves on to another game (its Close), then goes for the rest
    // of the page's showing; the next ShowCBannerAds brings it back.
    void OnCloseSmallAd();
    void OnShowInfoExitPage();
    void SetInfoContentVisibilityTo(bool val);
    void OpenAppStore();
    void OpenUrl(const std::string& url);
    void ChangePositionOfCBanner(const std::string& type);

private:
    // The controller has parsed the configuration: the big ad and the catalogue start from it.
    void StartPromotion();
    // The device rule has passed: the ads root and the services' objects switch on.
    void SwitchOnAds();
    // Why the news condition fails; empty when it holds.
    std::string NewsRefusal() const;
    // Switches a page, tracing a change.
    void Switch(const Ref<GameObject>& page, const char* name, bool on);
    void SwitchMoreGame(bool on);
    // Switches the page on with the overlay.
    void Show(const Ref<GameObject>& page, const char* name, bool markShowing = true);
    void Overlay(bool on);
};

}  // namespace rl
