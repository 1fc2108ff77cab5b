#include "content/deploy.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ads/JAds.h"
#include "content/FreeCreditContent.h"
#include "content/PromoPages.h"
#include "game/race/Achievements.h"
#include "hub/AdsFramework.h"
#include "hub/JAdsHandler.h"
#include "platform/console/console.h"
#include "platform/console/options.h"
#include "platform/core/content_dir.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/url_opener.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/sdk/device.h"
#include "platform/sdk/services/analytics.h"
#include "platform/sdk/services/game_services.h"
#include "platform/sdk/services/services.h"
#include "platform/store/store.h"
#include "services/Services.h"

namespace redline {

namespace fs = std::filesystem;
using Values = std::vector<std::string>;
using Result = std::optional<std::string>;

namespace {

// The big ad's set-up values as the shipped game has them, with the --set-promo overrides.
rl::PromoSetUp& Promo() {
    static rl::PromoSetUp p;
    return p;
}

Result SetPromo(const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return "takes KEY=VALUE, not \"" + assignment + "\"";
    const std::string key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    if (key == "playMod") {
        Promo().playMod = value;
    } else if (key == "canclickable") {
        if (value != "true" && value != "false")
            return "canclickable takes true or false, not \"" + value + "\"";
        Promo().canclickable = value == "true";
    } else {
        return "no promotion set-up value named \"" + key + "\" (playMod, canclickable)";
    }
    return std::nullopt;
}

}  // namespace

fs::path ContentDir() {
    return rl::ContentDir();
}

void RegisterDeployOptions() {
    rl::AppOptions::Add("--set-deploy", "KEY=VALUE",
                        "Override one deployment setting of content/deploy.json (repeatable)", true,
                        [](const Values& values) -> Result {
                            rl::JAds::Reset();
                            if (auto err = rl::JAds::LoadFile((ContentDir() / "deploy.json").string()))
                                return err;
                            for (const auto& v : values)
                                if (auto err = rl::JAds::SetAssignment(v)) return err;
                            return std::nullopt;
                        });
    rl::AppOptions::Add(
        "--set-promo", "KEY=VALUE",
        "Override a set-up value of the big ad: playMod=TEXT, canclickable=true|false (repeatable)", true,
        [](const Values& values) -> Result {
            Promo() = {};
            for (const auto& v : values)
                if (auto err = SetPromo(v)) return err;
            return std::nullopt;
        });
    rl::AppOptions::Add("--os", "TEXT",
                        "The device's operating-system description (default: Linux and the kernel release)",
                        false, [](const Values& values) -> Result {
                            if (values.empty())
                                rl::sdk::Device::ResetOperatingSystem();
                            else
                                rl::sdk::Device::SetOperatingSystem(values.front());
                            return std::nullopt;
                        });
    rl::AppOptions::Add("--ads-sandbox", "SETTINGS",
                        "Sandbox ad networks, e.g. \"google.fill=0.5,unity.absent,facebook.latency=2,"
                        "complete=0,duration=1\"",
                        false, [](const Values& values) -> Result {
                            std::string error;
                            auto config =
                                rl::sdk::ParseAdSandbox(values.empty() ? "" : values.front(), error);
                            if (!config) return error;
                            rl::sdk::AdSandbox::Configure(*config);
                            return std::nullopt;
                        });
    rl::AppOptions::Add("--services", "SETTINGS",
                        "How the phone's services answer, e.g. \"analytics.deps=missing,signin=fail,"
                        "share.picture=fail,review=ok|error|absent\"",
                        false, [](const Values& values) -> Result {
                            std::string error;
                            auto config = rl::sdk::ParseServices(values.empty() ? "" : values.front(), error);
                            if (!config) return error;
                            rl::sdk::Services::Configure(*config);
                            return std::nullopt;
                        });
    rl::Console::Register("push", "push SENDER", [](const Values& args) -> Result {
        if (args.size() != 1) return "takes the sender of the message";
        rl::sdk::analytics::Messaging::Deliver(args[0]);
        return std::nullopt;
    });
}

void BootServices() {
    std::filesystem::path dir;
    if (const rl::Store* store = rl::Store::Current()) dir = store->Path().parent_path();
    // A window means a desktop to reach: its notifications, its clipboard, toasts drawn in it.
    rl::sdk::Services::Install(*rl::Engine::Current(),
                               {.profileDir = dir, .desktop = !rl::UrlOpener::Headless()});
    // The game's achievements as the game-services console describes them.
    std::vector<rl::sdk::games::AchievementDescription> achievements;
    for (std::size_t i = 0; i < kAchievementTitles.size(); ++i)
        achievements.push_back({rl::JAds::googleAchievementIDs[i], std::string(kAchievementTitles[i])});
    rl::sdk::games::Social::Describe(std::move(achievements));
    namespace a = rl::sdk::analytics;
    a::EventStream::SetEndpoint(rl::JAds::eventsUrl);
    // A player who accepted the terms in an earlier run has consented; anyone else answers (again)
    // on the consent page.
    a::EventStream::SetConsent(rl::PlayerPrefs::GetInt("IsAccepted") > 0 ? a::Consent::Accepted
                                                                         : a::Consent::Unknown);
    a::Analytics::LogEvent("session_start");
}

void BootAds() {
    rl::sdk::AdSandbox::Install(*rl::Engine::Current());
    rl::AdsFrameworkSetUp setUp;
    const fs::path fallback = ContentDir() / "defaultServerData.txt";
    std::ifstream in(fallback, std::ios::binary);
    if (in)
        setUp.defaultServerData.assign(std::istreambuf_iterator<char>(in), {});
    else
        rl::Debug::LogError("cannot read the shipped ad configuration " + fallback.string());
    setUp.controller = rl::JAds::controllerSetUp;
    const auto& sandbox = rl::sdk::AdSandbox::Config();
    setUp.google = sandbox.google.present;
    setUp.unity = sandbox.unity.present;
    setUp.facebook = sandbox.facebook.present;
    setUp.promo = Promo();
    rl::GameObject* root = rl::CreateAdsFramework(setUp);
    BuildPromoPages(root);
    BuildFreeCreditContent(root);
    // The services sit on the framework's object, switched on with the ads; the hub holds them.
    const rl::ServicesObjects services =
        rl::CreateServices(root, {.shareIcon = rl::Picture::Named("redline")});
    if (rl::JAdsHandler* hub = root->GetComponent<rl::JAdsHandler>()) {
        hub->gameServices = services.gameServices;
        hub->notifcation = services.notifcation;
        hub->firebaseManager = services.firebaseManager;
        hub->jFacebook = services.jFacebook;
        hub->reviewManager = services.reviewManager;
    }
}

}  // namespace redline
