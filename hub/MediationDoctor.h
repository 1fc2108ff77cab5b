#pragma once
// The mediation doctor: the checks a maker runs in CI (`redline --doctor`). It fetches the
// configuration as the game does (server, kept text or the shipped one), starts the sandbox networks
// as after the player's consent, walks every page code the configuration names through the placement
// controller's own code, and reports what it found, each finding with its severity, the field it
// concerns and what to change:
//  - errors: a chain headed by a network the deployment lacks; a page the game never asks for that
//    holds a code that acts; an interval so long that a page never shows in an hour of play; an ad
//    unit id missing for a network a chain asks; a rewarded page whose chain has no network that
//    can show a rewarded video;
//  - warnings: the configuration's lint warnings, a walk cut short by a missing network, a page the
//    game asks for that showed nothing in the walk, the server not answering, ads switched off;
//  - info: where the configuration came from, each network's state, each page's walk.
// It runs on the current run context's deployment settings (JAds) and sandbox networks.
#include <optional>
#include <string>
#include <vector>

#include "ads/ConfigCache.h"
#include "ads/JAds.h"

namespace rl {

struct DoctorFinding {
    std::string severity;  // "error", "warning", "info"
    std::string field;     // as the configuration's fields are named (`adsPages.levelCom`), or
                           // `deploy.NAME` for a deployment setting; empty for the whole run
    std::string message;
};

struct DoctorSetUp {
    std::string defaultServerData;     // the shipped configuration text
    JAdControllerSetUp controller;     // the deployment's controller set-up
    std::optional<CachedConfig> kept;  // the configuration kept in the profile, if any
    std::string testNetwork;           // test mode's network, if on
    double wallSeconds = 60;           // how long the fetch may take on the wall clock
};

struct DoctorResult {
    bool ran = false;
    std::string error;  // why it could not run
    std::string source, etag, url;
    std::vector<DoctorFinding> findings;
    int Count(const std::string& severity) const;
};

DoctorResult RunMediationDoctor(const DoctorSetUp& setUp);

// The report as text (one line a finding and a summary) or as JSON ({findings: [{severity, field,
// message}], configuration, errors, warnings}).
std::string DoctorText(const DoctorResult& result);
std::string DoctorJson(const DoctorResult& result);

// The pages the game asks for (the others it never does).
bool GameAsksForPage(const std::string& page);

}  // namespace rl
