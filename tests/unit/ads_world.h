#pragma once
// The test world with the ad framework: the sandbox networks and HTTP polled as the runner does. The
// configuration endpoint is a placeholder address, so the start-up routine parses the given text
// as the fallback in the first frame.
#include <functional>
#include <map>
#include <string>

#include "hub/AdsFramework.h"
#include "platform/sdk/ads/sandbox.h"
#include "tests/support/test_world.h"

namespace rl::test {

// A configuration text of 20 sections with the given page codes (by page name), intervals, chain
// keys and flags; everything else neutral.
struct ConfigText {
    std::map<std::string, std::string> pages;
    int interstitial = 120;
    int video = 30;
    std::string priorityInt = "Google", priorityVideo = "Google", priorityReward = "Google";
    bool banner = true;
    bool rewarded = true;
    std::string disable;  // section 18
    std::string raw;      // when set, the whole text instead of the above
    std::string Text() const;
};

class AdsWorld : public TestWorld {
public:
    explicit AdsWorld(const sdk::AdSandboxConfig& sandbox = {});

    // Makes the framework with `config` as its fallback text and runs the first frame (start-up).
    void Boot(const ConfigText& config, JAdControllerSetUp setUp = {}, bool consent = true);
    // Runs on the framework's object once it is made, before the first frame (scene set-up).
    std::function<void(GameObject* framework)> setUpFramework;
    // Runs frames of `dt` real seconds until `seconds` more have passed.
    void Run(double seconds, double dt = 0.05) { Seconds(seconds, dt); }
};

}  // namespace rl::test
