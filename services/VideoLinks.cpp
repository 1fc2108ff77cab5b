/*
 * Opens the channel's page or a video and then shows the video site's card with a hint for the
 * player.
 */
#include "services/VideoLinks.h"

#include "ads/JAds.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/services/video_site.h"

namespace rl {

bool OpenChannelPage() {
    // The card comes only after the opener has accepted the link, so a refusal puts nothing over
    // the game.
    if (!UrlOpener::Open(JAds::youTubeSubUrl)) return false;
    sdk::VideoSite::Show({.url = JAds::youTubeSubUrl,
                          .title = "THE CHANNEL",
                          .hint = "Subscribe to the channel, then come back to the game"});
    return true;
}

bool OpenVideoPage(const std::string& url) {
    if (!UrlOpener::Open(url)) return false;
    sdk::VideoSite::Show(
        {.url = url, .title = "A VIDEO", .hint = "Watch the video to its end, then come back to the game"});
    return true;
}

}  // namespace rl
