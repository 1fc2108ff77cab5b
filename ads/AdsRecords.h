#pragma once
// The records that the ad configuration is parsed into. Plain values: the parser makes a fresh
// record for every game it reads and puts it in place of the old one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rl {

// The most catalogue games the promotion pages show: the more-games page's icon slots (the second
// exit page shows the first four of them). Games after these get no icon and no page.
inline constexpr std::size_t kMoreGamePageSlots = 8;

// One promoted game of the maker.
struct MoreGameDetail {
    std::string comId;           // company part of the game's package name
    std::string appId;           // picture key: first part of the game's picture file names
    std::string url;             // store link, opened when the player taps the game's picture
    std::string extraImageName;  // suffix of the game's icon file name
    bool showAds = false;        // whether this game may be shown

    bool operator==(const MoreGameDetail&) const = default;
};

// One action code per ad page; `loading` holds an on/off switch instead.
struct AdsPages {
    std::string menu;
    std::string settings;
    std::string levelSel;
    std::string upgrade;
    std::string store;
    std::string loading;
    std::string modeSel;
    std::string levelCom;
    std::string levelFail;
    std::string gameWin;
    std::string paused;
    std::string other;

    bool operator==(const AdsPages&) const = default;
};

// The pages in the order of the page list's items. This is not the order of the page identifiers:
// items are matched to pages by this order.
inline constexpr std::array<std::string AdsPages::*, 12> kAdsPagesItemOrder{
    &AdsPages::menu,      &AdsPages::settings, &AdsPages::levelSel, &AdsPages::upgrade,
    &AdsPages::store,     &AdsPages::loading,  &AdsPages::modeSel,  &AdsPages::levelCom,
    &AdsPages::levelFail, &AdsPages::gameWin,  &AdsPages::paused,   &AdsPages::other,
};

// The pages by the names the game asks for them with (their fields' names).
inline constexpr std::array<std::pair<std::string_view, std::string AdsPages::*>, 12> kAdsPageNames{{
    {"menu", &AdsPages::menu},
    {"settings", &AdsPages::settings},
    {"levelSel", &AdsPages::levelSel},
    {"upgrade", &AdsPages::upgrade},
    {"store", &AdsPages::store},
    {"loading", &AdsPages::loading},
    {"modeSel", &AdsPages::modeSel},
    {"levelCom", &AdsPages::levelCom},
    {"levelFail", &AdsPages::levelFail},
    {"gameWin", &AdsPages::gameWin},
    {"paused", &AdsPages::paused},
    {"other", &AdsPages::other},
}};

// The code the page named `page` holds, or none for a name that is no page.
inline const std::string* AdsPageCode(const AdsPages& pages, std::string_view page) {
    for (const auto& [name, field] : kAdsPageNames)
        if (name == page) return &(pages.*field);
    return nullptr;
}

// Ad intervals in seconds and the network keys that head the three priority chains.
struct Adstiming {
    int interstitial = 120;
    int video = 30;
    std::string priorityInt;
    std::string priorityVideo;
    std::string priorityReward;

    bool operator==(const Adstiming&) const = default;
};

struct VisitorDetail {
    std::string ipAddress;
    std::string countryCode;
    std::string country;
    std::string city;
    std::string whole;

    bool operator==(const VisitorDetail&) const = default;
};

// Version names at which every ad of this build is switched off.
struct VersionToDisable {
    std::vector<std::string> ver;

    bool operator==(const VersionToDisable&) const = default;
};

}  // namespace rl
