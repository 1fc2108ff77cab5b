/*
 * Builds the configuration text that the ad framework parses from a few test settings, and starts
 * an engine on sandboxed ad networks around it. The constructor fills the static JAds settings and
 * installs the sandbox on the engine. Boot then makes the framework, taking which networks are
 * present from the sandbox's current configuration, and steps frames until a config event is
 * traced, five empty frames at most.
 */
#include "tests/unit/ads_world.h"

#include "ads/JAds.h"
#include "platform/net/http.h"

namespace rl::test {

std::string ConfigText::Text() const {
    if (!raw.empty()) return raw;
    static const char* kOrder[] = {"menu",    "settings", "levelSel",  "upgrade", "store",  "loading",
                                   "modeSel", "levelCom", "levelFail", "gameWin", "paused", "other"};
    std::string p = "pages:";
    // A page missing from the map gets code 0, so menu set to 2 gives "pages:menu:2|settings:0"
    // and so on. A key that is not in kOrder never reaches the text.
    for (int i = 0; i < 12; ++i) {
        auto it = pages.find(kOrder[i]);
        p += std::string(i ? "|" : "") + kOrder[i] + ":" + (it == pages.end() ? "0" : it->second);
    }
    auto flag = [](bool on) { return on ? "Yes" : "No"; };
    const std::string game = "com:t.|app:g|url:store:g|img:1|show:No";
    // Counted from zero, disable is section 18. The text in game holds no #, so repeating it
    // shifts no section.
    return "sno:1#comid:t.#appid:redline#url:store:redline#" + p +
           "#timing:int:" + std::to_string(interstitial) + "|vid:" + std::to_string(video) + "#exit:" + game +
           "#feature:" + game + "#bigad:" + game + "#more:" + game + "#rate:Yes#banner:" + flag(banner) +
           "#cbanner:No#rewarded:" + flag(rewarded) +
           "#notification:No#share:No#visitor:#extra:#disable:" + disable + "#priority:" + priorityInt + ";" +
           priorityVideo + ";" + priorityReward;
}

AdsWorld::AdsWorld(const sdk::AdSandboxConfig& sandbox) {
    JAds::Reset();
    JAds::xmlUrlAndroid = "https://config.test.invalid/config";
    JAds::appId = "redline";
    JAds::unityAndroidId = "1000001";
    JAds::unityAndroidIdKids = "1000002";
    sdk::AdSandbox::Configure(sandbox);
    sdk::AdSandbox::Install(engine);
    engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });  // as the runner does
}

void AdsWorld::Boot(const ConfigText& config, JAdControllerSetUp setUp, bool consent) {
    // Stored before the framework exists, so the first frame already finds it.
    if (consent) PlayerPrefs::SetInt("IsAccepted", 1);
    const auto& sandbox = sdk::AdSandbox::Config();
    GameObject* framework = CreateAdsFramework({.defaultServerData = config.Text(),
                                                .controller = setUp,
                                                .google = sandbox.google.present,
                                                .unity = sandbox.unity.present,
                                                .facebook = sandbox.facebook.present});
    if (setUpFramework) setUpFramework(framework);
    engine.Frame(0.05);
    // The configuration request fails at once (its host is a placeholder); frames of no length let
    // the start-up routine see that and finish without moving either clock.
    for (int i = 0; i < 5 && Events("config").empty(); ++i) engine.Frame(0);
}

}  // namespace rl::test
