/*
 * Loads the big picture of one promoted game and ties the tap targets to that game's store link.
 * FetchData takes the game from the ad configuration, and a coroutine then loads its picture into
 * bigAdPic, after which AddImages shares it with newsAdPic, adds the tap actions and sets canShow.
 * CallBackFinishWork runs the same coroutine again for the first catalogue game. Both paths go
 * through _UnInstalledList, whose front entry supplies the link.
 */
#include "promo/BigAd2017.h"

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "promo/JMoreGameList.h"

namespace rl {

PictureUrl BigAd2017::BigPictureUrl(const std::string& base, const JMoreGameClass& g) const {
    return BigPictureUrlFor(base, g, playMod);
}

PictureUrl BigAd2017::BigPictureUrlFor(const std::string& base, const JMoreGameClass& g,
                                       std::string_view playMod) {
    return MakePictureUrl(base, {g.gameId, "BigAdV1", playMod}, ".jpg");
}

PictureUrl BigAd2017::SecondPictureUrl(const std::string& base, const JMoreGameClass& g) {
    return MakePictureUrl(base, {g.gameId}, ".jpg");
}

void BigAd2017::Initialize() {
    DontDestroyOnLoad(&gameObject());
    // FetchData only appends, so the list has to be emptied first or the game would be in it
    // twice.
    fetchedList.clear();
    FetchData();
}

void BigAd2017::FetchData() {
    // Replaces the default of 6, so the loop adds one game at most; without a helper it adds none,
    // and the routine still runs through to AddImages.
    maxCount = 1;
    const AdsDataHelperComponent* helper = AdsDataHelperComponent::instance.alive();
    for (int i = 0; i < maxCount && helper; ++i)
        fetchedList.push_back(JMoreGameClass::From(helper->config.bigAdGame));
    StarCheckingUnInStallGames();
}

void BigAd2017::StarCheckingUnInStallGames() {
    _UnInstalledList = fetchedList;
    StartCoroutine(CreateBigAd());
}

Routine BigAd2017::CreateBigAd() {
    std::size_t i = 0;
    const GameObject* holder = nullptr;
    const JAdController* controller = nullptr;
    std::string base;
    PictureFit box;
    for (i = 0; i < _UnInstalledList.size(); ++i) {
        holder = GuiTextuerHolder.alive();
        CopyHolder(GuiTextuerHolder, holder ? holder->transform().parent() : nullptr);
        // The image base as the controller holds it now.
        controller = JAdController::instance.alive();
        base = controller ? controller->imagePathUrl : std::string();
        box = BigPictureBox();  // the picture is shown on the news page too
        co_await LoadTextureSpecial(bigAdPic, BigPictureUrl(base, _UnInstalledList[i]),
                                    SecondPictureUrl(base, _UnInstalledList[i]), box);
    }
    AddImages();
}

PictureFit BigAd2017::BigPictureBox() const {
    return DrawnBox({bigAdPic.alive(), newsAdPic.alive()});
}

void BigAd2017::AddImages() {
    canShow = false;
    Image* big = bigAdPic.alive();
    std::shared_ptr<const Picture> picture = big ? big->picture : nullptr;
    SetPromoPicture(newsAdPic.alive(), picture);
    if (!_UnInstalledList.empty()) {
        // Each of the three buttons holds this one action.
        const std::string& link = _UnInstalledList.front().marketUrl;
        AddTapAction(big, link, true);
        AddTapAction(newsAdPic.alive(), link, true);
        AddTapAction(checkNowNewsButton.alive(), link, true);
    }
    // Depends on the picture bigAdPic holds at this point: with no image or no picture the page
    // stays unavailable.
    canShow = picture != nullptr;
}

std::string BigAd2017::ShowBigAd() {
    if (Image* big = bigAdPic.alive()) big->gameObject().SetActive(true);
    currentUrlNo = 0;
    return _UnInstalledList.empty() ? std::string() : _UnInstalledList.front().marketUrl;
}

void BigAd2017::CallBackFinishWork() {
    const JMoreGameList* catalogue = JMoreGameList::instance.alive();
    // With no catalogue game to switch to, the present ad and its link stay.
    if (!catalogue || catalogue->_UnInstalledList.empty()) return;
    _UnInstalledList = {catalogue->_UnInstalledList.front()};
    StartCoroutine(CreateBigAd());
}

}  // namespace rl
