#pragma once
// The native share sheet. A phone's sheet is another app over the game; here it is a page over
// the game (`shareSheet`, an away page: the game loses the focus while it shows, and its close is
// the return): the caption, the text, the picture, `CopyShareText` (COPY TEXT) and
// `CloseShareSheet` (CLOSE). COPY TEXT puts the text on the desktop's clipboard (the sheet's target
// app would get it) and, on a desktop, writes a picture with pixels as shared-picture.png into the
// profile's folder to attach by hand; headless nothing leaves the run. Every sheet that opens is
// traced as `share` {caption, text, picture} (picture: the picture's name, "WxH" for one made of
// pixels, "" for none). Under `--services share.picture=fail` a share with a picture fails.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/picture.h"

namespace rl::sdk {

struct ShareContent {
    std::string caption;  // the sheet's title (the game's name)
    std::string text;
    std::shared_ptr<const Picture> picture;  // none: text only
    std::string target;                      // an app to share to; empty: any
};

class NativeShare {
public:
    // Opens the sheet; the error that stopped it otherwise.
    static std::optional<std::string> Share(const ShareContent& content);
};

}  // namespace rl::sdk
