/*
 * Builds the object tree the ads run on and registers the console commands that drive it.
 * CreateAdsFramework puts the configuration, the facade, the promotion components, the hub and the
 * controller on one root, and the network adapters under a child that stays inactive until the hub
 * switches it on. The order of its steps matters, since the hub finds its sibling components and
 * hooks itself to the controller in its Awake. The controller's commands look up the live
 * controller at each call and quietly do nothing when there is none.
 */
#include "hub/AdsFramework.h"

#include <sstream>

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAdController.h"
#include "ads/JFacebookAds.h"
#include "ads/JGoogleAds.h"
#include "ads/JRewardVideoHandler.h"
#include "ads/JUnityAds.h"
#include "hub/FacadeCommand.h"
#include "hub/JAdsHandler.h"
#include "hub/JAllCalls.h"
#include "hub/MediationDebugger.h"
#include "platform/console/console.h"
#include "platform/core/gameobject.h"
#include "platform/sdk/ads/applovin.h"
#include "platform/sdk/ads/sandbox.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameList.h"
#include "promo/SmallAd2017.h"

namespace rl {

GameObject* CreateAdsFramework(const AdsFrameworkSetUp& setUp) {
    // Both resets come before any component is added, so they cannot undo what the new components
    // set up as they load.
    JAdController::ResetRunState();
    JAllCalls::ResetRunState();

    GameObject* root = GameObject::Create("JAdsFramework");
    Component::DontDestroyOnLoad(root);
    root->AddComponent<AdsDataHelperComponent>();
    root->AddComponent<JAllCalls>();

    // The ads root is made switched off, so its adapters are not loaded (and absent) until then.
    GameObject* adsParent = GameObject::Create("adsParent", &root->transform());
    adsParent->SetActive(false);
    auto adapter = [adsParent](const char* name) {
        return GameObject::Create(name, &adsParent->transform());
    };
    if (setUp.google) adapter("JGoogleAds")->AddComponent<JGoogleAds>();
    if (setUp.unity) adapter("JUnityAds")->AddComponent<JUnityAds>();
    if (setUp.facebook) adapter("JFacebookAds")->AddComponent<JFacebookAds>();
    // Added whatever the set-up flags say: only the three network adapters are optional.
    adapter("JRewardVideoHandler")->AddComponent<JRewardVideoHandler>();

    // The promotion components sit beside the hub, which finds them when it is loaded.
    auto* big = root->AddComponent<BigAd2017>();
    big->playMod = setUp.promo.playMod;
    big->canclickable = setUp.promo.canclickable;
    root->AddComponent<SmallAd2017>();
    root->AddComponent<JMoreGameList>();
    auto* hub = root->AddComponent<JAdsHandler>();
    // JAdsHandler::SwitchOnAds activates this object when the controller's onAdsEnabled hook runs;
    // without the reference the adapters would stay inactive.
    hub->adsParent = adsParent;

    // Comes after the hub, whose Awake fills the controller's static hooks, so they are in place
    // before the controller exists.
    auto* controller = root->AddComponent<JAdController>();
    controller->defaultServerData = setUp.defaultServerData;
    controller->initializeType = setUp.controller.initializeType;
    controller->shouldShowAdcolony = setUp.controller.shouldShowAdcolony;
    controller->lowestAndroidVersion = setUp.controller.lowestAndroidVersion;
    controller->settings = std::make_shared<JAdsSettings>();
    controller->SetTestNetwork(setUp.testNetwork);
    // Takes the same three flags that chose the adapters above; a new network has to be added in
    // both places.
    MediationLog::Current().SetDeployed(setUp.google, setUp.unity, setUp.facebook);

    // Hangs under the root and not under adsParent, so it is active even while the ads root is
    // switched off.
    auto* debugger =
        GameObject::Create("MediationDebugger", &root->transform())->AddComponent<MediationDebugger>();
    debugger->openAtStart = setUp.debuggerOpen;
    return root;
}

namespace {

using Args = std::vector<std::string>;
using Result = std::optional<std::string>;

// A command that runs one controller operation without arguments.
void ControllerCommand(const char* name, void (*op)(JAdController&)) {
    Console::Register(name, name, [op](const Args& args) -> Result {
        if (!args.empty()) return "takes no arguments";
        if (JAdController* c = JAdController::instance.alive()) op(*c);
        return std::nullopt;
    });
}

// Reads the whole text as a number of 0 or more. Reading one more character after the number
// catches a tail: "1.5" passes, "1.5s" and "-1" give nullopt.
std::optional<float> Seconds(const std::string& s) {
    std::istringstream in(s);
    float v = 0;
    char tail;
    if (!(in >> v) || (in >> tail) || v < 0) return std::nullopt;
    return v;
}

}  // namespace

void RegisterAdsConsoleCommands() {
    RegisterFacadeCommand();
    RegisterDebuggerCommand();
    Console::Register("ShowAd", "ShowAd PAGE [XVAL YVAL]", [](const Args& args) -> Result {
        if (args.size() != 1 && args.size() != 3) return "takes a page, and optionally two delays";
        std::optional<float> x, y;
        // The delays are parsed inside the condition, so x and y are both set once it is passed
        // with three arguments. "2 5" and "3 3" are accepted, "5 2" is refused.
        if (args.size() == 3 && (!(x = Seconds(args[1])) || !(y = Seconds(args[2])) || *x > *y))
            return "the delays are seconds, the first not above the second";
        JAdController* c = JAdController::instance.alive();
        if (!c) return std::nullopt;
        // x is empty when only a page was given, which selects the overload without delays.
        if (x)
            c->ShowAd(args[0], *x, *y);
        else
            c->ShowAd(std::string_view(args[0]));
        return std::nullopt;
    });
    ControllerCommand("ShowRewardedVideo", [](JAdController& c) { c.ShowRewardedVideo(); });
    ControllerCommand("ShowBanner", [](JAdController& c) { c.ShowBanner(); });
    ControllerCommand("HideBanner", [](JAdController& c) { c.HideBanner(); });
    ControllerCommand("ShowLoadingAds", [](JAdController& c) { c.ShowLoadingAds(); });
    ControllerCommand("ShowDirectAds", [](JAdController& c) { c.ShowDirectAds(); });
    ControllerCommand("InitializeAdsAfterAgeSelection",
                      [](JAdController& c) { c.InitializeAdsAfterAgeSelection(); });

    Console::Register("applovin", "applovin EVENT", [](const Args& args) -> Result {
        if (args.empty()) return "takes an event text";
        std::string ev = args[0];
        // Joins the arguments with single spaces, so an event text of several words reaches the
        // plugin as one string.
        for (std::size_t i = 1; i < args.size(); ++i) ev += " " + args[i];
        sdk::applovin::Plugin::Deliver(ev);
        return std::nullopt;
    });

    Console::Register("video", "video earn|skip", [](const Args& args) -> Result {
        if (args.size() != 1 || (args[0] != "earn" && args[0] != "skip")) return "takes earn or skip";
        const bool earn = args[0] == "earn";
        const auto shown = sdk::AdSandbox::Showing();
        // Only a rewarded ad on screen is closed here. With none, "earn" goes straight to the
        // facade's callback and "skip" has nothing to do.
        if (shown && shown->kind == "rewarded") {
            sdk::AdSandbox::CloseShowing(earn);
        } else if (earn) {
            // No video on screen: the reward is handed over as if one had just been watched.
            JAllCalls::CallBackVideo();
        }
        return std::nullopt;
    });
}

}  // namespace rl
