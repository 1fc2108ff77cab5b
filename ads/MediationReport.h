#pragma once
// The mediation as a maker reads it: the run's log with what holds now (the configuration, consent,
// each network's state and loads, test mode), as the debugger's report (mediation-report.json) and
// as the overlay's lines. Both are made from the same records, so what the overlay says and what the
// report says agree.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rl {

// One line of the overlay.
struct ReportLine {
    enum class Tone { Heading, Plain, Good, Bad, Quiet };
    std::string text;
    int indent = 0;  // steps of indentation
    Tone tone = Tone::Plain;
};

// Everything the overlay shows, as JSON: {version, time, configuration, consent, test, networks,
// requests (oldest first), videos}.
nlohmann::ordered_json MediationReportJson();

// The overlay's lines: the configuration, consent, the networks, the requests (newest first) and the
// rewarded videos.
std::vector<ReportLine> MediationReportLines();

// Writes the report as `dir`/mediation-report.json (written whole or not at all); the file's path, or
// an error.
struct ReportWritten {
    std::string path;
    std::string error;
};
ReportWritten WriteMediationReport(const std::string& dir);

}  // namespace rl
