#include "promo/PromoFiles.h"

#include <algorithm>

#include "ads/AdsRecords.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameList.h"

namespace rl {

std::vector<std::string> PromoPictureFiles(const AdsDataHelper& config, const std::string& playMod) {
    // Any image server will do: the names are what follows it.
    const std::string base = "http://images.invalid/";
    std::vector<std::string> files;
    auto add = [&](const PictureUrl& u) {
        const std::string name = u.url.substr(base.size());
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    };
    const JMoreGameClass big = JMoreGameClass::From(config.bigAdGame);
    add(BigAd2017::BigPictureUrlFor(base, big, playMod));
    add(BigAd2017::SecondPictureUrl(base, big));
    const JMoreGameClass feature = JMoreGameClass::From(config.featureGame);
    add(JMoreGameList::FeatureUrl(base, feature));
    add(JMoreGameList::IconUrl(base, feature));
    const JMoreGameClass exit = JMoreGameClass::From(config.exitGame);
    add(JMoreGameList::ExitUrl(base, exit));
    add(JMoreGameList::IconUrl(base, exit));
    // The list's first record is the page's switch; a game without a slot gets no icon.
    for (std::size_t i = 1; i < config.moreGameList.size() && i <= kMoreGamePageSlots; ++i)
        add(JMoreGameList::IconUrl(base, JMoreGameClass::From(config.moreGameList[i])));
    return files;
}

}  // namespace rl
