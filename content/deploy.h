#pragma once
// The framework's deployment and sandbox settings as the game starts with them: the deployment file
// content/deploy.json with the --set-deploy overrides, the device description (--os) and the
// sandbox ad networks (--ads-sandbox).
#include <filesystem>

namespace redline {

// The folder of the game's data files (rl::ContentDir()).
std::filesystem::path ContentDir();

// Adds --set-deploy, --os, --ads-sandbox and --services to the runner's command line. Their handlers
// load the deployment file and apply the overrides once the command line is parsed. Also the console's
// `call push SENDER` (a push message arrives).
void RegisterDeployOptions();

// Starts the phone's services (notifications, analytics, game services, share, review) on the run's
// engine, with the profile's folder for their logs.
void BootServices();

// Makes the framework's objects (kept across scene changes) with the loaded settings.
void BootAds();

}  // namespace redline
