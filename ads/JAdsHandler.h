#pragma once
// The ads hub: shows the maker's own promotion pages and holds the ads root object with the network
// adapters. For now only the ads root is real; the promotion pages answer as stand-ins (`stub`
// events) until the catalogue, big ad and small banner exist.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"

namespace rl {

class JAdsHandler : public Component {
public:
    static inline Ref<JAdsHandler> instance;
    // Holds the network adapters; switched on by the placement controller's start-up routine.
    Ref<GameObject> adsParent;
    // The objects of the game services, notifications, analytics, social SDK and review manager;
    // switched on by the start-up routine too.
    Ref<GameObject> gameServices, notifcation, firebaseManager, jFacebook, reviewManager;

    void Awake() override { instance = this; }

    void ShowExitPage();
    void ShowExitPage2();
    bool ShowCBigAds();  // false: no big ad is ever ready yet
    bool IsNewsAdsAvailable();
    void ShowNewsAds();
    void ShowCBannerAds();
    void ShowMoreGame();
    void HideAll();
};

}  // namespace rl
