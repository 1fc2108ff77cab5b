#pragma once
// One promoted game as the catalogue and the big ad hold it, filled from a game record of the ad
// configuration.
#include <memory>
#include <string>

#include "ads/AdsRecords.h"
#include "platform/core/object.h"

namespace rl {

class Button;
struct Picture;

struct JMoreGameClass {
    std::string marketUrl;          // the record's store link, unchanged; opened on a tap
    std::string gameId;             // the record's picture key: first part of every picture file name
    std::string comId;              // company part of the package name; carried, not used
    std::string appExtraImageName;  // suffix of the icon file name
    std::shared_ptr<const Picture> texture;  // always empty
    Ref<Button> button;                      // not used
    std::string url;                         // not used

    static JMoreGameClass From(const MoreGameDetail& d) {
        JMoreGameClass g;
        g.marketUrl = d.url;
        g.gameId = d.appId;
        g.comId = d.comId;
        g.appExtraImageName = d.extraImageName;
        return g;
    }
};

}  // namespace rl
