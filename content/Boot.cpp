#include "content/Boot.h"

#include <memory>

#include "content/GraphicsSettings.h"
#include "content/InGames.h"
#include "content/RenderDemo.h"
#include "content/ShellPages.h"
#include "content/Splash.h"
#include "content/deploy.h"
#include "game/race/Autoshift.h"
#include "game/race/GameWallet.h"
#include "game/race/GhostCar.h"
#include "game/race/Handling.h"
#include "game/shell/PrefSetUpManager.h"
#include "hub/AdsFramework.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "services/Services.h"

namespace redline {

void RegisterContent() {
    // "Empty" (nothing in it) is the engine's own; the game's scenes come here.
    RegisterDeployOptions();
    RegisterGraphicsSettings();
    RegisterRenderDemo();
    RegisterShellPages();
    RegisterInGames();
    RegisterSplashScenes();
    Autoshift::RegisterCommand();
    handling::Register();
    RegisterGhostCommand();
    rl::RegisterAdsConsoleCommands();
    rl::RegisterServicesConsoleCommands();
}

void Boot() {
    // The services' rewards are paid into the profile.
    rl::Wallet::Register(std::make_unique<GameWallet>());
    // The effect clips, and the sound device (SDL's dummy driver when headless).
    rl::Audio::Start();
    rl::GameObject* setup = rl::GameObject::Create("PrefSetUpManager");
    rl::Component::DontDestroyOnLoad(setup);
    setup->AddComponent<PrefSetUpManager>();
    BootServices();
    BootAds();
}

std::string FirstScene() {
    return "Splash";
}

}  // namespace redline
