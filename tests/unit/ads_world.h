#pragma once
// A headless world with the ad framework for unit tests: an engine, an in-memory profile store,
// the sandbox networks and a capture of the trace. The configuration endpoint is a placeholder
// address, so the start-up routine parses the given text as the fallback in the first frame.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsFramework.h"
#include "platform/core/engine.h"
#include "platform/core/trace.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/store/store.h"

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
    std::string Text() const;
};

class AdsWorld {
public:
    explicit AdsWorld(const sdk::AdSandboxConfig& sandbox = {});
    ~AdsWorld();

    // Makes the framework with `config` as its fallback text and runs the first frame (start-up).
    void Boot(const ConfigText& config, JAdControllerSetUp setUp = {}, bool consent = true);
    // Runs frames of `dt` real seconds until `seconds` more have passed.
    void Run(double seconds, double dt = 0.05);

    std::vector<TraceEvent> Events(const std::string& ev) const;
    // Events `ev` whose text fields equal the given ones.
    std::vector<TraceEvent> Events(const std::string& ev,
                                   const std::map<std::string, std::string>& fields) const;
    static std::string Field(const TraceEvent& e, const std::string& key);
    void ClearEvents() { events_.clear(); }

    Engine engine;

private:
    std::unique_ptr<Store> store_;
    std::vector<TraceEvent> events_;
    int listener_ = 0;
};

}  // namespace rl::test
