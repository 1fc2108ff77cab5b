#include "tests/unit/ads_world.h"

#include "ads/JAds.h"
#include "platform/core/log.h"
#include "platform/net/http.h"

namespace rl::test {

std::string ConfigText::Text() const {
    static const char* kOrder[] = {"menu",    "settings", "levelSel",  "upgrade", "store",  "loading",
                                   "modeSel", "levelCom", "levelFail", "gameWin", "paused", "other"};
    std::string p = "pages:";
    for (int i = 0; i < 12; ++i) {
        auto it = pages.find(kOrder[i]);
        p += std::string(i ? "|" : "") + kOrder[i] + ":" + (it == pages.end() ? "0" : it->second);
    }
    auto flag = [](bool on) { return on ? "Yes" : "No"; };
    const std::string game = "com:t.|app:g|url:store:g|img:1|show:No";
    return "sno:1#comid:t.#appid:redline#url:store:redline#" + p +
           "#timing:int:" + std::to_string(interstitial) + "|vid:" + std::to_string(video) + "#exit:" + game +
           "#feature:" + game + "#bigad:" + game + "#more:" + game + "#rate:Yes#banner:" + flag(banner) +
           "#cbanner:No#rewarded:" + flag(rewarded) +
           "#notification:No#share:No#visitor:#extra:#disable:" + disable + "#priority:" + priorityInt + ";" +
           priorityVideo + ";" + priorityReward;
}

AdsWorld::AdsWorld(const sdk::AdSandboxConfig& sandbox) : store_(Store::InMemory()) {
    Debug::SetEcho(false);
    Store::SetCurrent(store_.get());
    JAds::Reset();
    JAds::xmlUrlAndroid = "https://config.test.invalid/config";
    JAds::appId = "redline";
    JAds::unityAndroidId = "1000001";
    JAds::unityAndroidIdKids = "1000002";
    sdk::AdSandbox::Configure(sandbox);
    sdk::AdSandbox::Install(engine);
    engine.AddSystem(Phase::BeforeWaits, [] { Http::Poll(); });  // as the runner does
    listener_ = Trace::Subscribe([this](const TraceEvent& e) { events_.push_back(e); });
}

AdsWorld::~AdsWorld() {
    Trace::Unsubscribe(listener_);
    Store::SetCurrent(nullptr);
}

void AdsWorld::Boot(const ConfigText& config, JAdControllerSetUp setUp, bool consent) {
    if (consent) PlayerPrefs::SetInt("IsAccepted", 1);
    const auto& sandbox = sdk::AdSandbox::Config();
    CreateAdsFramework({.defaultServerData = config.Text(),
                        .controller = setUp,
                        .google = sandbox.google.present,
                        .unity = sandbox.unity.present,
                        .facebook = sandbox.facebook.present});
    engine.Frame(0.05);
    // The configuration request fails at once (its host is a placeholder); frames of no length let
    // the start-up routine see that and finish without moving either clock.
    for (int i = 0; i < 5 && Events("config").empty(); ++i) engine.Frame(0);
}

void AdsWorld::Run(double seconds, double dt) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
}

std::vector<TraceEvent> AdsWorld::Events(const std::string& ev) const {
    return Events(ev, {});
}

std::vector<TraceEvent> AdsWorld::Events(const std::string& ev,
                                         const std::map<std::string, std::string>& fields) const {
    std::vector<TraceEvent> out;
    for (const auto& e : events_) {
        if (e.ev != ev) continue;
        bool all = true;
        for (const auto& [k, v] : fields) all = all && Field(e, k) == v;
        if (all) out.push_back(e);
    }
    return out;
}

std::string AdsWorld::Field(const TraceEvent& e, const std::string& key) {
    const TraceValue* v = e.Find(key);
    return v ? TraceValueText(*v) : "<none>";
}

}  // namespace rl::test
