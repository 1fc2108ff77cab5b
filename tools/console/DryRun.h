#pragma once
// The dry run: the decision the game's placement controller would make for one page request, made
// by that controller's own code. A throw-away run of the ad framework (its own context, clocks,
// in-memory profile and sandbox networks) parses the text as the game does at start-up, lets the
// networks load, waits until the intervals would have passed (or as long as asked), asks for the
// page, and reports what the run traced, step by step.
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>

#include "ads/JAds.h"

namespace rl::console {

// The game's code keeps its run state in the process (the current run context, the framework's
// flags and settings): whatever runs it in the console (a dry run, a parse) holds this lock.
std::mutex& GameCodeLock();

struct DryRunRequest {
    std::string page;        // an eJAdsPage name, or "Null"
    std::string appVersion;  // the build's version name
    std::string platform;    // the device's operating-system description
    // Per network ("google", "unity", "facebook"): the chance a load fills, or absent (no adapter).
    std::optional<double> fill[3] = {1.0, 1.0, 1.0};
    // Seconds of play between the configuration's arrival and the request; none: just past the
    // longest interval, so the first request that each interval lets through.
    std::optional<double> at;
    std::string appid;
    JAdControllerSetUp setUp;  // the deployment's controller set-up
};

struct DryRunResult {
    std::string decision;
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
};

// Parses a request body; an error text for a bad one.
std::optional<std::string> ReadDryRunRequest(const nlohmann::json& body, DryRunRequest& out);

// Runs one dry run on `text`. Runs are serialised: the framework's run state is the process's.
DryRunResult DryRun(const std::string& text, const DryRunRequest& request);

// The longest a dry run waits before its request, in seconds of play.
inline constexpr double kMaxDryRunWait = 3600;

}  // namespace rl::console
