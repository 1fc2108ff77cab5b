#pragma once
// The promotion pages of the ads hub, built once per run onto the kept framework object: the
// overlay canvas "canvas_Ads" (in front of every scene's canvas, disabled until a page shows) and
// camera "camera_Ads", and the pages, each switched off until the hub shows it:
//   exitPage            the exit picture `exitSprite`, the information toggle `OnShowInfoExitPage`
//                       with `exitPageInfoContent`, and `HideAll`
//   exitpage2           four games (`exitSlot0`..3): `exitPics0`..3 and their `downloadPics0`..3,
//                       and `HideAll`
//   bigAd               `bigAdPic` and its close `OnCloseBigAd`
//   smallAd             the banner `adPic` and its close `CloseSmallAd` (the hub's OnCloseSmallAd)
//   newsAdsAvailable    `newsAdPic`, `checkNowNewsButton` and `OnCloseNewsAds`
//   newsAdsUnAvailable  a note and `OnCloseNewsAds`
//   freeCreditPage      a panel with `HideAll`; its content "freeCreditContent" is filled by the
//                       free-credit page's own set-up
//   the more-games page (`moreGameContent`: "moreGameShade" and the panel `rectMoreGame`) with
//                       `featureSprite`, eight icon slots `moreGameIcons0`..7 (in `moreGameSlot0`..7)
//                       in the sideways list "moreGameScroll" (stepped by `moreGamePrev` /
//                       `moreGameNext`), `OpenAppStore` and `HideMoreGame`
// Picture images are set up without a picture, except the icon slots, which show a loading ring
// until their icons arrive and a placeholder card (picture "placeholder") if one cannot be had. The
// slots that no catalogue game fills are put away, on the more-games page and the second exit
// page alike, and the icon row is as long as its icons. A picture's button is not interactable
// until the promotion components wire it to a store link.
#include "ads/AdsRecords.h"

namespace rl {
class GameObject;
}

namespace redline {

inline constexpr int kMoreGameSlots = static_cast<int>(rl::kMoreGamePageSlots);

void BuildPromoPages(rl::GameObject* framework);

}  // namespace redline
