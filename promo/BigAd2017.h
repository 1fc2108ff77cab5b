#pragma once
// The big ad: downloads the big picture of the game that the ad configuration names, shows it on
// the big-ad page and on the news page, and wires their buttons to the game's store link. The ads
// hub decides when the pages are shown and reads `canShow` and `canclickable`.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "promo/JMoreGameClass.h"
#include "promo/PromoPictures.h"

namespace rl {

class BigAd2017 : public Component {
public:
    bool canShow = false;  // the big picture is present
    Ref<GameObject> GuiTextuerHolder;
    std::vector<JMoreGameClass> fetchedList;
    std::string playMod;        // set up with the component: part of the big picture's file name
    bool canclickable = false;  // set up with the component: the first close opens the store
    int maxCount = 6;
    Ref<Image> bigAdPic;
    Ref<Image> newsAdPic;
    Ref<Button> checkNowNewsButton;
    int currentUrlNo = 0;
    std::vector<JMoreGameClass> _UnInstalledList;

    // Keeps the object across scene changes and fetches the big-ad game.
    void Initialize();
    void FetchData();
    // The hub shows the big-ad page: the picture on; returns the link its first close opens (the
    // big-ad game's store link).
    std::string ShowBigAd();
    // Switches the big ad to the first catalogue game.
    void CallBackFinishWork();
    void OpenUrl(const std::string& url) { OpenPromoUrl(url); }

    // The big picture of a game: base + gameId + "BigAdV1" + playMod + ".jpg", then base + gameId + ".jpg".
    PictureUrl BigPictureUrl(const std::string& base, const JMoreGameClass& g) const;
    static PictureUrl BigPictureUrlFor(const std::string& base, const JMoreGameClass& g,
                                       std::string_view playMod);
    static PictureUrl SecondPictureUrl(const std::string& base, const JMoreGameClass& g);

private:
    void StarCheckingUnInStallGames();
    Routine CreateBigAd();
    PictureFit BigPictureBox() const;
    void AddImages();
};

}  // namespace rl
