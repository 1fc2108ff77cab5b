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

// One finding: the field it concerns and the line that says what is wrong. Fields are named as the
// parsed configuration's (`adsPages.menu`, `adsTiming.priorityInt`, `exitGame.url`,
// `moreGameList.2.showAds`, `versionToDisable.0`), a whole section by its name (`adsPages`,
// `priorities`), and the text as a whole by an empty name.
struct LintWarning {
    std::string field;
    std::string message;
};

// The findings in the order of the text.
std::vector<LintWarning> LintAdsConfigFields(std::string_view text);
// One line per finding, in the order of the text.
std::vector<std::string> LintAdsConfig(std::string_view text);

}  // namespace rl
