#pragma once
// The maker's video channel and videos, as the social rewards open them: the link goes to the URL
// opener, and the video app's card shows over the game until the player comes back.
#include <string>

namespace rl {

// The channel's page (`youTubeSubUrl`, a deployment setting); false when the link is refused.
bool OpenChannelPage();
// One of the maker's videos; false when the link is refused.
bool OpenVideoPage(const std::string& url);

}  // namespace rl
