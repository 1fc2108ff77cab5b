#pragma once
// The small promotion banner: it starts with the first catalogue game's icon and, each time it is
// closed or all promotion pages are hidden, moves on to a catalogue game drawn at random. The ads
// hub decides when it is shown and reads `canShow`.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/image.h"

namespace rl {

class SmallAd2017 : public Component {
public:
    static inline Ref<SmallAd2017> instance;
    bool canShow = false;          // the banner holds a picture
    int currentMoreGameCount = 0;  // catalogue games, taken when the first one is handed over
    Ref<Image> adPic;              // the banner's picture, with its button

    void Awake() override { instance = this; }

    // The first catalogue game's icon and link, from the catalogue.
    void SetPics(std::shared_ptr<const Picture> newSprite, const std::string& urlToOpen);
    void GetANewPic();
    void Close() { GetANewPic(); }    // the banner's close control
    void DeTween() { GetANewPic(); }  // the hub hid every promotion page
    void OpenUrl(const std::string& url);
};

}  // namespace rl
