/*
 * Fills a banner from the shared catalogue: SetPics gives it a first picture, a tap link and the
 * number of games to draw from, and GetANewPic, which does nothing until then, swaps in a drawn
 * game.
 */
#include "promo/SmallAd2017.h"

#include "platform/core/random.h"
#include "promo/JMoreGameList.h"
#include "promo/PromoPictures.h"

namespace rl {

void SmallAd2017::SetPics(std::shared_ptr<const Picture> newSprite, const std::string& urlToOpen) {
    Image* image = adPic.alive();
    SetPromoPicture(image, std::move(newSprite));
    AddTapAction(image, urlToOpen);
    const JMoreGameList* catalogue = JMoreGameList::instance.alive();
    currentMoreGameCount = catalogue ? static_cast<int>(catalogue->_UnInstalledList.size()) : 0;
    // Reads the image, not newSprite: an empty picture changes nothing, so one already there still
    // counts.
    canShow = image && image->picture;
}

void SmallAd2017::GetANewPic() {
    if (!canShow) return;
    const int n = Random::Range(0, currentMoreGameCount);
    const JMoreGameList* catalogue = JMoreGameList::instance.alive();
    if (!catalogue || n < 0) return;
    const auto i = static_cast<std::size_t>(n);
    // The count dates from SetPics and icons may be missing: with a count of 5 and 3 icons, a draw
    // of 4 stops here.
    if (i >= catalogue->moreGameSprite.size() || !catalogue->moreGameSprite[i] ||
        i >= catalogue->_UnInstalledList.size())
        return;  // the banner keeps its picture and link
    Image* image = adPic.alive();
    SetPromoPicture(image, catalogue->moreGameSprite[i]);
    // Replaces the old tap action; adding would keep the previous game's link on the button too.
    AddTapAction(image, catalogue->_UnInstalledList[i].marketUrl, true);
}

void SmallAd2017::OpenUrl(const std::string& url) {
    OpenPromoUrl(url);
}

}  // namespace rl
