#pragma once
// The picture files the promotion components fetch for a configuration, for the maker's tools: what
// to put in the image folder.
#include <string>
#include <vector>

#include "ads/AdsDataHelper.h"

namespace rl {

// Each file once, in the order the components first ask for it: the big ad's picture and its
// second choice, the feature and exit pictures (each with the game's icon as second choice), then
// the icons of the catalogue games the pages have slots for. Names as the game asks for them after
// `imagePathUrl` (the configuration's parts percent-encoded).
std::vector<std::string> PromoPictureFiles(const AdsDataHelper& config, const std::string& playMod = {});

}  // namespace rl
