#pragma once
// Checks of a configuration text for its maker: things that parse without complaint but rarely mean
// what was written (ignored items, flags that read as off, links that lost their scheme, missing
// sections), and promotion records the game cannot show as meant (store links its URL opener
// refuses, games without an app id or listed twice, more games than the pages show). The game
// never needs these; the maker's tools print them.
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// One line per finding, in the order of the text.
std::vector<std::string> LintAdsConfig(std::string_view text);

}  // namespace rl
