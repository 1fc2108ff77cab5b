#pragma once
// The more-games catalogue: turns the promotion records of the ad configuration into the pictures
// and store links of the promotion pages (the feature picture, the exit picture, the icon slots of
// the more-games page, the four games of the second exit page and the small banner's first
// picture). It runs once per run, right after the configuration has been parsed; its readiness
// flags tell the ads hub which pages can be shown. Pictures live in memory only.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/ui/image.h"
#include "promo/JMoreGameClass.h"
#include "promo/PromoPictures.h"

namespace rl {

class JMoreGameList : public Component {
public:
    static inline Ref<JMoreGameList> instance;
    int noOfMoreGames = 5;  // records in the configuration's more-games list, taken at the fetch
    // One picture per catalogue game, in the order of _UnInstalledList; empty where a game has no slot.
    std::vector<std::shared_ptr<const Picture>> moreGameSprite;
    std::string images_Link;
    std::vector<JMoreGameClass> fetchedList;
    JMoreGameClass fetchedFeatureGame;
    JMoreGameClass fetchedExitGame;
    std::vector<JMoreGameClass> _UnInstalledList;  // the games shown: the fetched list
    std::string exitMarketUrl;
    std::string featureMarketUrl;
    bool isFeaturePicReady = false;
    bool isExitPicReady = false;
    bool isMoreGameReady = false;

    // Page elements, set up with the component.
    Ref<Image> featureSprite;
    Ref<Image> exitSprite;
    std::vector<Ref<Image>> moreGameIcons;  // slot i shows catalogue game i
    std::array<Ref<Image>, 4> exitPics;
    std::array<Ref<Image>, 4> downloadPics;
    Ref<GameObject> GuiTextuerHolder;
    // What an icon slot shows once its icon cannot be had (a placeholder card; the slot keeps its
    // link, and the banner and the second exit page get the card too). Empty: the slot keeps the
    // picture it was set up with.
    std::shared_ptr<const Picture> failedPicture;
    // Told how many games the catalogue holds as soon as that is known (before any icon is
    // fetched), so that the pages can put away the slots that no game fills.
    std::function<void(std::size_t games)> onCatalogueSize;

    void Awake() override { instance = this; }

    // Builds the catalogue; returns at once, the downloads go on in waiting routines.
    void FetchData();
    void Initialize() { FetchData(); }
    void OpenUrl(const std::string& url) { OpenPromoUrl(url); }

    // The addresses of a game's pictures on the image server.
    static PictureUrl FeatureUrl(const std::string& base, const JMoreGameClass& g);
    static PictureUrl ExitUrl(const std::string& base, const JMoreGameClass& g);
    static PictureUrl IconUrl(const std::string& base, const JMoreGameClass& g);

private:
    void StarCheckingUnInStallGames();
    Routine CreateFeatureImage();
    Routine CreateExitImage();
    Routine CreateMoreGames();
    // The box icon i is drawn in at the most, on every page that shows it.
    PictureFit IconBox(std::size_t i) const;
    void SetFeaturePic();
    void SetExitPic();
    void AddToScroller();
    void SetExitPage2Pics(std::size_t currentPic, const std::shared_ptr<const Picture>& newSprite,
                          const std::string& urlToOpen);
};

}  // namespace rl
