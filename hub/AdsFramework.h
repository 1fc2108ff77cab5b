#pragma once
// Makes the framework's objects for a run: one object kept across scene changes with the parsed
// configuration, the placement controller, the facade, the hub with the promotion components (the
// big ad, the small banner, the catalogue), and under it the ads root (switched off until the
// start-up routine's device rule passes) holding the network adapters. The promotion pages are
// scene set-up: content builds them onto the hub and the components.
#include <string>

#include "ads/JAds.h"

namespace rl {

class GameObject;

// Set-up values of the big ad.
struct PromoSetUp {
    std::string playMod;        // part of the big picture's file name
    bool canclickable = false;  // the big ad's first close opens the store instead of closing
};

struct AdsFrameworkSetUp {
    std::string defaultServerData;  // the shipped fallback configuration text
    JAdControllerSetUp controller;
    PromoSetUp promo;
    // Which network adapters sit under the ads root.
    bool google = true;
    bool unity = true;
    bool facebook = true;
    // The mediation debugger's overlay is open from the start.
    bool debuggerOpen = false;
    // Test mode's network ("Google", "Unity", "Facebook"); empty: off.
    std::string testNetwork;
};

GameObject* CreateAdsFramework(const AdsFrameworkSetUp& setUp);

// `call ShowAd PAGE [XVAL YVAL]`, `call ShowRewardedVideo`, `call ShowBanner`, `call HideBanner`,
// `call ShowLoadingAds`, `call ShowDirectAds`, `call InitializeAdsAfterAgeSelection` (each the
// controller's operation), `call applovin EVENT`, `call video earn|skip`,
// `call facade ENTRY [ARGS]` and `call debugger ...` (the mediation debugger).
void RegisterAdsConsoleCommands();

}  // namespace rl
