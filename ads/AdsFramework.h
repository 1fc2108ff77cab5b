#pragma once
// Makes the framework's objects for a run: one object kept across scene changes with the parsed
// configuration, the placement controller, the facade and the hub, and under it the ads root
// (switched off until the start-up routine's device rule passes) holding the network adapters.
#include <string>

#include "ads/JAds.h"

namespace rl {

class GameObject;

struct AdsFrameworkSetUp {
    std::string defaultServerData;  // the shipped fallback configuration text
    JAdControllerSetUp controller;
    // Which network adapters sit under the ads root.
    bool google = true;
    bool unity = true;
    bool facebook = true;
};

GameObject* CreateAdsFramework(const AdsFrameworkSetUp& setUp);

// `call ShowAd PAGE [XVAL YVAL]`, `call ShowRewardedVideo`, `call ShowBanner`, `call HideBanner`,
// `call ShowLoadingAds`, `call ShowDirectAds`, `call InitializeAdsAfterAgeSelection` (each the
// controller's operation), `call applovin EVENT` and `call video earn|skip`.
void RegisterAdsConsoleCommands();

}  // namespace rl
