#pragma once
// The video site's app: the maker's channel and videos. On a phone a link to them opens the video
// app over the game; here a card over the game stands for the app (`videoSite`, an away page: the
// game loses the focus while it shows, and its close, `CloseVideoSite`, is the return), beside
// whatever the desktop's browser makes of the link. The card shows what the caller calls the page,
// its address and what the player does there.
#include <string>

namespace rl::sdk {

struct VideoPage {
    std::string url;
    std::string title;  // what the card calls the page: "THE CHANNEL", "A VIDEO"
    std::string hint;   // what the player does there
};

class VideoSite {
public:
    static void Show(const VideoPage& page);
};

}  // namespace rl::sdk
