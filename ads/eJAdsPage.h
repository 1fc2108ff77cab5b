#pragma once
// The ad pages at which the game can ask for an ad. The placement controller receives the name.
#include <array>
#include <string_view>

namespace rl {

enum class eJAdsPage {
    menu,
    settings,
    levelSel,
    upgrade,
    store,
    modeSel,
    levelCom,
    levelFail,
    paused,
    gameWin,
    loading,
    other,
};

inline constexpr std::array<std::string_view, 12> kJAdsPageNames{
    "menu",     "settings",  "levelSel", "upgrade", "store",   "modeSel",
    "levelCom", "levelFail", "paused",   "gameWin", "loading", "other",
};

inline constexpr std::string_view NameOf(eJAdsPage page) {
    return kJAdsPageNames[static_cast<std::size_t>(page)];
}

}  // namespace rl
