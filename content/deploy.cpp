/*
 * Carries the command line's choices and the shipped content into the ad framework and the
 * services. The option handlers store what they parse in the ad settings, the sandbox, the
 * services and two static objects here, Debugger and Promo. BootServices, BootAds and the --doctor
 * mode read those later, so the options have to be handled before any of them runs. The doctor
 * uses the same fallback configuration, controller settings and test network as the boot, but
 * reports on them instead of building the framework.
 */
#include "content/deploy.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "content/FreeCreditContent.h"
#include "content/PromoPages.h"
#include "game/race/Achievements.h"
#include "hub/AdsFramework.h"
#include "hub/JAdsHandler.h"
#include "hub/MediationDoctor.h"
#include "platform/console/console.h"
#include "platform/console/options.h"
#include "platform/core/content_dir.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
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

// The mediation debugger as the command line asks for it: open from the start, and test mode.
struct DebuggerStart {
    // `test` holds the network name as JAdController::NetworkName returns it; empty means that no
    // test network was chosen.
    bool open = false;
    std::string test;
};
DebuggerStart& Debugger() {
    // A static inside the function is built on first use, so callers do not depend on the order in
    // which globals are initialised. The reference lets an option handler write what BootAds and
    // RunDoctor read later.
    static DebuggerStart d;
    return d;
}

// The big ad's set-up values as the shipped game has them, with the --set-promo overrides.
rl::PromoSetUp& Promo() {
    static rl::PromoSetUp p;
    return p;
}

// Applies one KEY=VALUE to Promo and returns an error text, or nothing on success. The split is at
// the first equals sign, so "playMod=a=b" sets playMod to "a=b". Keys are matched exactly,
// including case.
Result SetPromo(const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return "takes KEY=VALUE, not \"" + assignment + "\"";
    const std::string key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    if (key == "playMod") {
        Promo().playMod = value;
    } else if (key == "canclickable") {
        // Just the two exact words pass, so "True" or "1" is refused; the check comes before the
        // assignment, so a refused value leaves the setting as it was.
        if (value != "true" && value != "false")
            return "canclickable takes true or false, not \"" + value + "\"";
        Promo().canclickable = value == "true";
    } else {
        return "no promotion set-up value named \"" + key + "\" (playMod, canclickable)";
    }
    return std::nullopt;
}

// Returns nothing when the file cannot be opened, which callers can tell apart from an empty file:
// that gives an empty string. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the profile into a temporary directory, opens the copy as a store and loads the cached
// configuration for the current app ID. Returns nothing when the cache is switched off, when there
// is no profile file, or when the directory cannot be made. File errors go into `ec` instead of
// throwing, so a failed copy does not stop the doctor.
std::optional<rl::CachedConfig> KeptConfiguration(const fs::path& dataDir) {
    std::error_code ec;
    const fs::path profile = dataDir / "profile.db";
    if (!rl::JAds::configCache || !fs::is_regular_file(profile, ec)) return std::nullopt;
    // The process ID keeps doctors running at the same time apart: process 4321 works in
    // "redline-doctor-4321".
    const fs::path copy = fs::temp_directory_path(ec) / ("redline-doctor-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same ID may have left. This is needed for more than
    // tidiness: create_directories returns false for a directory that already exists, and the next
    // line would then give up.
    fs::remove_all(copy, ec);
    if (!fs::create_directories(copy, ec)) return std::nullopt;
    std::optional<rl::CachedConfig> kept;
    // Copies the database and then its write-ahead log, where recent changes may still be. Both
    // keep the same base name, because the log is found by the database's name plus "-wal". A
    // missing log is skipped.
    for (const char* suffix : {"", "-wal"})
        if (fs::is_regular_file(profile.string() + suffix, ec))
            fs::copy_file(profile.string() + suffix, (copy / "profile.db").string() + suffix, ec);
    try {
        auto store = rl::Store::Open(copy / "profile.db");
        rl::Store* previous = rl::Store::Current();
        // Load is given an app ID but no store, so the copy has to be made the current store
        // before the call.
        rl::Store::SetCurrent(store.get());
        kept = rl::ConfigCache::Load(rl::JAds::appId);
        rl::Store::SetCurrent(previous);
    } catch (const rl::StoreError&) {
        // An unreadable profile keeps no configuration.
    }
    // Comes after the try block, where `store` has gone out of scope, so the files are deleted
    // once the copy is no longer in use.
    fs::remove_all(copy, ec);
    return kept;
}

// `redline --doctor[=text|json]`: the mediation doctor on the deployment and sandbox the other
// options set up. Exit 0 without errors, 1 with errors, 2 when it could not run.
int RunDoctor(const std::string& format, const rl::AppOptions::ModeContext& context) {
    // The log's echo goes off before the steps that may log, so that its lines do not mix with the
    // report, which in JSON form has to stay parseable.
    rl::Debug::SetEcho(false);
    rl::DoctorSetUp setUp;
    const fs::path fallback = ContentDir() / "defaultServerData.txt";
    const auto text = ReadFile(fallback);
    if (!text) {
        std::cerr << "redline --doctor: cannot read the shipped ad configuration " << fallback.string()
                  << "\n";
        // Without the shipped configuration there is nothing to check, so this counts as "could
        // not run". BootAds treats the same failure differently: it logs an error and carries on.
        return 2;
    }
    setUp.defaultServerData = *text;
    setUp.controller = rl::JAds::controllerSetUp;
    setUp.testNetwork = Debugger().test;
    // Allows five seconds more than the total limit of one request, so that a request can reach
    // its own timeout before the doctor's time is up. A limit of 2500 ms gives 7.5 seconds; the
    // cast before the division keeps the half second.
    setUp.wallSeconds = static_cast<double>(rl::Http::Limits().totalMs) / 1000 + 5;
    // The configuration the profile keeps, read as the game reads it from a copy of the profile
    // (with its write-ahead log), so that the profile itself is never opened for writing.
    setUp.kept = KeptConfiguration(fs::path(context.dataDir));
    const rl::DoctorResult result = rl::RunMediationDoctor(setUp);
    // Printed before the exit code is decided, so a run that did not complete still shows its
    // report. A format other than "json" gives text.
    std::cout << (format == "json" ? rl::DoctorJson(result) : rl::DoctorText(result)) << std::flush;
    // Tested ahead of the error count, so an incomplete run exits with 2 even if it also recorded
    // errors. Findings of other kinds than "error" leave the exit code at 0.
    if (!result.ran) return 2;
    return result.Count("error") > 0 ? 1 : 0;
}

}  // namespace

fs::path ContentDir() {
    return rl::ContentDir();
}

// Registers the options, the doctor mode and the `push` console command. The option handlers
// accept an empty list as the default, and they replace the earlier setting instead of adding to
// it, so handling an option again starts afresh. A handler returns an error text to refuse its
// values, or nothing to accept them.
void RegisterDeployOptions() {
    rl::AppOptions::Add("--set-deploy", "KEY=VALUE",
                        "Override one deployment setting of content/deploy.json (repeatable)", true,
                        [](const Values& values) -> Result {
                            // The order matters: reset, then the file, then the overrides, which
                            // would otherwise be overwritten by the file's values. With no
                            // overrides this still loads deploy.json. The first error ends the
                            // handler, so assignments after a bad one are not applied.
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
            // Goes back to the defaults first, then applies the values in order: playMod=A
            // followed by playMod=B leaves B.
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
                            // A text that does not parse returns here, before Configure, so the
                            // sandbox keeps the settings it had. The --services handler below
                            // works the same way.
                            if (!config) return error;
                            rl::sdk::AdSandbox::Configure(*config);
                            return std::nullopt;
                        });
    rl::AppOptions::AddFlag("--ads-debugger",
                            "Open the mediation debugger's overlay at start (F4 in the window)",
                            [](const Values& values) -> Result {
                                // A flag has no value of its own; a list that is not empty means
                                // it was given.
                                Debugger().open = !values.empty();
                                return std::nullopt;
                            });
    rl::AppOptions::Add("--ads-test", "NETWORK",
                        "Test mode: every ad request goes to this network alone (google, unity, facebook)",
                        false, [](const Values& values) -> Result {
                            // Cleared first, so an empty list turns test mode off. An unknown name
                            // also ends up empty, since NetworkName gives an empty result for it,
                            // and that is what the check below turns into an error.
                            Debugger().test.clear();
                            if (values.empty()) return std::nullopt;
                            Debugger().test = rl::JAdController::NetworkName(values.front());
                            if (Debugger().test.empty())
                                return "takes google, unity or facebook, not \"" + values.front() + "\"";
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
    rl::AppOptions::AddMode(
        {.name = "--doctor",
         .values = {"text", "json"},
         .help = "Check the ad configuration and deployment headless and report (text or json); "
                 "exit 0 without errors, 1 with errors, 2 when it could not run",
         .run = RunDoctor});
    rl::Console::Register("push", "push SENDER", [](const Values& args) -> Result {
        // Exactly one argument is required, which also guards the args[0] below against an empty
        // list.
        if (args.size() != 1) return "takes the sender of the message";
        rl::sdk::analytics::Messaging::Deliver(args[0]);
        return std::nullopt;
    });
}

// Needs a current engine, which is dereferenced without a check. The store is optional: without
// one the profile directory stays an empty path. The deployment settings must be loaded by now, as
// the achievement IDs and the events address come from them.
void BootServices() {
    std::filesystem::path dir;
    if (const rl::Store* store = rl::Store::Current()) dir = store->Path().parent_path();
    // A window means a desktop to reach: its notifications, its clipboard, toasts drawn in it.
    rl::sdk::Services::Install(*rl::Engine::Current(),
                               {.profileDir = dir, .desktop = !rl::UrlOpener::Headless()});
    // The game's achievements as the game-services console describes them.
    std::vector<rl::sdk::games::AchievementDescription> achievements;
    // Titles and IDs are matched by position, and the titles set the count. The deployment
    // therefore needs an ID at each title's index, in the same order; a new title needs its ID at
    // the same place.
    for (std::size_t i = 0; i < kAchievementTitles.size(); ++i)
        achievements.push_back({rl::JAds::googleAchievementIDs[i], std::string(kAchievementTitles[i])});
    rl::sdk::games::Social::Describe(std::move(achievements));
    namespace a = rl::sdk::analytics;
    a::EventStream::SetEndpoint(rl::JAds::eventsUrl);
    // A player who accepted the terms in an earlier run has consented; anyone else answers (again)
    // on the consent page.
    a::EventStream::SetConsent(rl::PlayerPrefs::GetInt("IsAccepted") > 0 ? a::Consent::Accepted
                                                                         : a::Consent::Unknown);
    // Logged last, so that the endpoint and the player's consent are already in place when the
    // first event arrives.
    a::Analytics::LogEvent("session_start");
}

// Installs the sandbox, gathers the settings, creates the framework, and then hangs the promotion
// pages, the free-credit content and the services on the framework's root. That root has to exist
// before the others can be built. Like BootServices, it needs a current engine.
void BootAds() {
    rl::sdk::AdSandbox::Install(*rl::Engine::Current());
    rl::AdsFrameworkSetUp setUp;
    const fs::path fallback = ContentDir() / "defaultServerData.txt";
    std::ifstream in(fallback, std::ios::binary);
    // An unreadable file leaves defaultServerData empty and logs an error, but the framework is
    // still created.
    if (in)
        setUp.defaultServerData.assign(std::istreambuf_iterator<char>(in), {});
    else
        rl::Debug::LogError("cannot read the shipped ad configuration " + fallback.string());
    setUp.controller = rl::JAds::controllerSetUp;
    const auto& sandbox = rl::sdk::AdSandbox::Config();
    // A network the sandbox marks as absent, as "unity.absent" does in --ads-sandbox, is passed on
    // as false here, while the other two keep their own values.
    setUp.google = sandbox.google.present;
    setUp.unity = sandbox.unity.present;
    setUp.facebook = sandbox.facebook.present;
    // From here the command line's choices enter the set-up: the promotion values, the debugger's
    // opening state and the test network. Changing Promo or Debugger after the framework is
    // created does not go through this set-up again.
    setUp.promo = Promo();
    setUp.debuggerOpen = Debugger().open;
    setUp.testNetwork = Debugger().test;
    rl::GameObject* root = rl::CreateAdsFramework(setUp);
    BuildPromoPages(root);
    BuildFreeCreditContent(root);
    // The services sit on the framework's object, switched on with the ads; the hub holds them.
    const rl::ServicesObjects services =
        rl::CreateServices(root, {.shareIcon = rl::Picture::Named("redline")});
    // The hub is looked up on the root itself. If it is not there, the services still exist under
    // the root, but nothing is linked to them here; a service added to CreateServices needs its
    // own line below to reach the hub.
    if (rl::JAdsHandler* hub = root->GetComponent<rl::JAdsHandler>()) {
        hub->gameServices = services.gameServices;
        hub->notifcation = services.notifcation;
        hub->firebaseManager = services.firebaseManager;
        hub->jFacebook = services.jFacebook;
        hub->reviewManager = services.reviewManager;
    }
}

}  // namespace redline
