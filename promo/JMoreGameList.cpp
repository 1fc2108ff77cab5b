#include "promo/JMoreGameList.h"

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "promo/SmallAd2017.h"

namespace rl {

PictureUrl JMoreGameList::FeatureUrl(const std::string& base, const JMoreGameClass& g) {
    return MakePictureUrl(base, {g.gameId}, "feature.jpg");
}
PictureUrl JMoreGameList::ExitUrl(const std::string& base, const JMoreGameClass& g) {
    return MakePictureUrl(base, {g.gameId}, "exitpic.jpg");
}
PictureUrl JMoreGameList::IconUrl(const std::string& base, const JMoreGameClass& g) {
    return MakePictureUrl(base, {g.gameId, g.appExtraImageName}, ".jpg");
}

void JMoreGameList::FetchData() {
    const JAdController* controller = JAdController::instance.alive();
    // Read once per fetch. The routines use this copy, so a base that changes in the controller
    // counts from the next FetchData.
    images_Link = controller ? controller->imagePathUrl : std::string();
    const AdsDataHelperComponent* helper = AdsDataHelperComponent::instance.alive();
    if (!helper) return;
    const AdsDataHelper& config = helper->config;

    // Stored before its routine starts, because the routine reads the field and takes no argument.
    fetchedFeatureGame = JMoreGameClass::From(config.featureGame);
    StartCoroutine(CreateFeatureImage());
    fetchedExitGame = JMoreGameClass::From(config.exitGame);
    StartCoroutine(CreateExitImage());

    // The list's first record is the switch of the more-games page, never a game of the catalogue.
    noOfMoreGames = static_cast<int>(config.moreGameList.size());
    fetchedList.clear();
    // Record 1 becomes game 0: five records give noOfMoreGames 5 and four games. An empty list
    // adds none.
    for (std::size_t i = 1; i < config.moreGameList.size(); ++i)
        fetchedList.push_back(JMoreGameClass::From(config.moreGameList[i]));
    StarCheckingUnInStallGames();
}

void JMoreGameList::StarCheckingUnInStallGames() {
    // No check of installed games is made: every fetched game is shown.
    _UnInstalledList = fetchedList;
    if (onCatalogueSize) onCatalogueSize(_UnInstalledList.size());
    StartCoroutine(CreateMoreGames());
}

Routine JMoreGameList::CreateFeatureImage() {
    CopyHolder(GuiTextuerHolder, nullptr);
    featureMarketUrl = fetchedFeatureGame.marketUrl;
    // The game's icon is the second choice, requested when the feature picture can't be had.
    co_await LoadTextureSpecial(featureSprite, FeatureUrl(images_Link, fetchedFeatureGame),
                                IconUrl(images_Link, fetchedFeatureGame));
}

Routine JMoreGameList::CreateExitImage() {
    CopyHolder(GuiTextuerHolder, nullptr);
    exitMarketUrl = fetchedExitGame.marketUrl;
    co_await LoadTextureSpecial(exitSprite, ExitUrl(images_Link, fetchedExitGame),
                                IconUrl(images_Link, fetchedExitGame));
}

Routine JMoreGameList::CreateMoreGames() {
    std::size_t i = 0;
    const GameObject* holder = nullptr;
    std::shared_ptr<const Picture> before;
    PictureFit box;
    co_await WaitForSeconds(2);
    // Strictly one icon at a time. A game without a slot gets no icon and no download.
    for (i = 0; i < _UnInstalledList.size(); ++i) {
        if (i >= moreGameIcons.size() || !moreGameIcons[i].alive()) continue;
        holder = GuiTextuerHolder.alive();
        CopyHolder(GuiTextuerHolder, holder ? holder->transform().parent() : nullptr);
        before = moreGameIcons[i]->picture;
        box = IconBox(i);
        co_await LoadTexture(moreGameIcons[i], IconUrl(images_Link, _UnInstalledList[i]), box);
        // A slot still showing what it waited with would wait for ever: it shows the card.
        if (Image* slot = moreGameIcons[i].alive(); slot && slot->picture == before)
            SetPromoPicture(slot, failedPicture);
    }
    co_await NextFrame{};
    co_await NextFrame{};
    SetFeaturePic();
    SetExitPic();
    AddToScroller();
}

PictureFit JMoreGameList::IconBox(std::size_t i) const {
    // The icon is also the second exit page's picture of its game and may be the banner's.
    const SmallAd2017* banner = SmallAd2017::instance.alive();
    return DrawnBox({moreGameIcons[i].alive(), i < exitPics.size() ? exitPics[i].alive() : nullptr,
                     banner ? banner->adPic.alive() : nullptr});
}

void JMoreGameList::SetFeaturePic() {
    Image* image = featureSprite.alive();
    // Tests what the image holds, so a picture it had before the download counts as ready too.
    if (!image || !image->picture) return;
    isFeaturePicReady = true;
    AddTapAction(image, fetchedFeatureGame.marketUrl);
}

void JMoreGameList::SetExitPic() {
    Image* image = exitSprite.alive();
    if (!image || !image->picture) return;
    isExitPicReady = true;
    AddTapAction(image, fetchedExitGame.marketUrl);
}

void JMoreGameList::AddToScroller() {
    // Sized by games, not slots, so the indexes match _UnInstalledList. Entries of an earlier run
    // are dropped.
    moreGameSprite.assign(_UnInstalledList.size(), nullptr);
    for (std::size_t i = 0; i < _UnInstalledList.size(); ++i) {
        Image* slot = i < moreGameIcons.size() ? moreGameIcons[i].alive() : nullptr;
        if (!slot) continue;
        const std::string& link = _UnInstalledList[i].marketUrl;
        // A slot whose download failed shows the placeholder card (or, without one, its set-up
        // picture), and passes that one on.
        moreGameSprite[i] = slot->picture;
        // The small banner gets game 0 alone, and only when slot 0 exists.
        if (i == 0)
            if (SmallAd2017* banner = SmallAd2017::instance.alive()) banner->SetPics(slot->picture, link);
        SetExitPage2Pics(i, slot->picture, link);
        AddTapAction(slot, link);
        isMoreGameReady = true;
    }
}

void JMoreGameList::SetExitPage2Pics(std::size_t currentPic, const std::shared_ptr<const Picture>& newSprite,
                                     const std::string& urlToOpen) {
    // Games from the fifth on have no place on the second exit page.
    if (currentPic >= exitPics.size()) return;
    Image* pic = exitPics[currentPic].alive();
    // A null picture changes nothing here, yet the taps below are still added, so the links work
    // without a downloaded picture.
    SetPromoPicture(pic, newSprite);
    AddTapAction(pic, urlToOpen);
    // downloadPics has the same fixed size as exitPics, so the one bound check above covers both.
    AddTapAction(downloadPics[currentPic].alive(), urlToOpen);
}

}  // namespace rl
