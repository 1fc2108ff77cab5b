/*
 * Turns the current run's mediation log, the stored consent values and the controller's live
 * network states into a JSON document and into toned text lines. Both builders gather everything
 * at the moment of the call and keep nothing between calls, so ages and network states move on
 * from one call to the next. Small helpers format one record each, and the two builders string
 * them together section by section. In the JSON an unknown time and many empty texts become null,
 * while the lines leave such parts out or say it in words. The file writer builds the JSON afresh
 * and puts it in place by a rename.
 */
#include "ads/MediationReport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ads/JAdController.h"
#include "ads/JAds.h"
#include "ads/MediationLog.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "redline_version.h"

namespace rl {
namespace {

using J = nlohmann::ordered_json;

// `to` is a scale, not a number of digits: 1000 keeps three decimals, so 1.23456 becomes 1235 /
// 1000 = 1.235.
double Round(double v, double to) {
    return std::round(v * to) / to;
}

// Milliseconds, or null for a figure not known.
J Ms(double seconds) {
    // The records start their latencies at -1, so anything negative means not measured; 0 is a
    // real figure and stays.
    if (seconds < 0) return nullptr;
    // Keeps a tenth of a millisecond: 0.01234 s is 12.34 ms, which comes out as 12.3.
    return Round(seconds * 1000, 10);
}

// A clock time in seconds to the millisecond. Negative means it has not happened and gives null; 0
// is a valid time.
J At(double t) {
    if (t < 0) return nullptr;
    return Round(t, 1000);
}

// snprintf stops at the buffer's size, so a very long figure would be cut short and not overrun
// it.
std::string Fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Only exactly 1 takes the singular: "0 loads", "1 load", "2 loads".
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Join(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}

// Empty both when no controller is alive and when the controller names no test network; the
// callers take either as test mode being off.
std::string TestNetwork() {
    const JAdController* c = JAdController::instance.alive();
    return c ? c->testNetwork() : std::string();
}

J ConfigJson() {
    const ConfigRecord& c = MediationLog::Current().config();
    J j;
    j["source"] = c.source.empty() ? J(nullptr) : J(c.source);
    j["etag"] = c.etag.empty() ? J(nullptr) : J(c.etag);
    // Tied to the source and not to its own value: before a configuration arrives the record holds
    // 0, which would read as a real serial number.
    j["sno"] = c.source.empty() ? J(nullptr) : J(c.sno);
    j["url"] = c.url;
    j["problem"] = c.problem.empty() ? J(nullptr) : J(c.problem);
    j["at"] = At(c.time);
    // Measured on the real clock against realTime, while "at" above is on the game clock, so the
    // two figures cannot be subtracted from each other.
    j["ageSeconds"] = c.realTime < 0 ? J(nullptr) : J(Round(Time::realtimeSinceStartup() - c.realTime, 10));
    j["bytes"] = c.bytes;
    j["lintWarnings"] = c.lintWarnings;
    return j;
}

J ConsentJson() {
    const MediationLog& log = MediationLog::Current();
    J j;
    // The two stored values are read now, whereas the start of the networks comes from the log.
    // They can differ, for instance when consent is stored but the networks have not been started.
    j["IsAccepted"] = PlayerPrefs::GetInt("IsAccepted");
    j["IsPrivacyAccept"] = PlayerPrefs::GetString("IsPrivacyAccept");
    j["networksStarted"] = log.networksStartedAt() >= 0;
    j["networksStartedAt"] = At(log.networksStartedAt());
    return j;
}

J NetworkJson(const AdNetworkStatus& s) {
    J j;
    j["network"] = s.network;
    j["state"] = std::string(SdkStateName(s.state));
    j["detail"] = s.detail.empty() ? J(nullptr) : J(s.detail);
    j["adapterVersion"] = s.adapterVersion.empty() ? J(nullptr) : J(s.adapterVersion);
    j["sdkVersion"] = s.sdkVersion.empty() ? J(nullptr) : J(s.sdkVersion);
    j["initLatencyMs"] = Ms(s.initLatency);
    j["initAt"] = At(s.initAt);
    // Begun as an array so that a network without kinds gives [] and not null, which an untouched
    // J would give. The steps, networks, requests and videos lists do the same.
    J kinds = J::array();
    for (const AdKindStatus& k : s.kinds)
        kinds.push_back({{"kind", k.kind},
                         {"loaded", k.loaded},
                         {"loading", k.loading},
                         {"last", k.last.empty() ? J(nullptr) : J(k.last)},
                         {"latencyMs", Ms(k.latency)},
                         {"error", k.error.empty() ? J(nullptr) : J(k.error)},
                         {"loads", k.loads},
                         {"fills", k.fills}});
    j["kinds"] = std::move(kinds);
    return j;
}

J RequestJson(const AdRequestRecord& r) {
    J j;
    j["seq"] = r.seq;
    j["t"] = At(r.time);
    j["request"] = r.request;
    j["at"] = r.at.empty() ? J(nullptr) : J(r.at);
    // An empty code stays "" for a page request, because an empty code is itself a reason for
    // walking no chain. The other requests have no code and give null.
    j["code"] = r.request == "page" ? J(r.code) : J(nullptr);
    j["traced"] = r.traced;
    j["acted"] = r.acted;
    j["why"] = std::string(WhyName(r.why));
    j["detail"] = r.detail;
    j["networks"] = r.networks;
    j["kind"] = r.kind.empty() ? J(nullptr) : J(r.kind);
    // Follows kind, not key: null says no chain was walked, while a walked chain with an empty key
    // still shows as "".
    j["key"] = r.kind.empty() ? J(nullptr) : J(r.key);
    J steps = J::array();
    for (const ChainStep& st : r.steps)
        steps.push_back({{"network", st.network},
                         {"present", st.present},
                         {"state", std::string(SdkStateName(st.state))},
                         {"ready", st.ready},
                         {"shown", st.shown}});
    j["steps"] = std::move(steps);
    j["shown"] = r.shown.empty() ? J(nullptr) : J(r.shown);
    j["test"] = r.test.empty() ? J(nullptr) : J(r.test);
    return j;
}

J VideoJson(const VideoRecord& v) {
    return {{"seq", v.seq},
            {"t", At(v.time)},
            {"network", v.network},
            {"shown", v.shown},
            {"callbacks", v.callbacks},
            {"lateCallbacks", v.lateCallbacks},
            {"rewards", v.rewards},
            {"closed", v.closed},
            {"result", v.result.empty() ? J(nullptr) : J(v.result)}};
}

// ---- lines

using Tone = ReportLine::Tone;

std::string Seconds(double t) {
    return Fixed(t, 1) + " s";
}

std::string RequestTitle(const AdRequestRecord& r) {
    // The quotes keep an empty code visible, as in menu "".
    if (r.request == "page") return r.at + " \"" + r.code + "\"";
    if (r.request == "rewarded") return "rewarded video (the game's)";
    if (r.request == "direct") return "direct interstitial";
    if (r.request == "loading") return "loading interstitial";
    // The banner ends here, as does any request name without a wording of its own; it is shown as
    // recorded.
    return r.request;
}

std::string StepText(const ChainStep& st) {
    // An absent adapter has no meaningful readiness or state, so the step ends here.
    if (!st.present) return st.network + " absent";
    std::string s = st.network + " " + (st.ready ? "ready" : "not ready");
    // The state is added only when it may explain the answer: "Unity not ready (initialising)",
    // but plain "Google ready, shown".
    if (st.state != SdkState::Ready) s += " (" + std::string(SdkStateName(st.state)) + ")";
    if (st.shown) s += ", shown";
    return s;
}

void NetworkLines(std::vector<ReportLine>& out, const AdNetworkStatus& s) {
    std::string head = s.network + "  " + std::string(SdkStateName(s.state));
    if (s.state == SdkState::Absent) {
        out.push_back({head + " \u2014 " + s.detail, 1, Tone::Bad});
        // Without an adapter there are no versions, timings or loads to list; the detail on this
        // line gives the reason.
        return;
    }
    head += "  \u00b7 adapter " + s.adapterVersion + " \u00b7 SDK " + s.sdkVersion;
    if (s.initLatency >= 0) head += " \u00b7 init " + Fixed(s.initLatency * 1000, 0) + " ms";
    if (s.initAt >= 0) head += " at " + Seconds(s.initAt);
    out.push_back({head, 1, s.state == SdkState::Ready ? Tone::Good : Tone::Bad});
    if (!s.detail.empty()) out.push_back({s.detail, 2, Tone::Quiet});
    for (const AdKindStatus& k : s.kinds) {
        std::string line = k.kind + ": " + (k.loaded ? "loaded" : "not loaded");
        if (k.loading) line += ", loading";
        // Describes the last load that ended, which may stand beside a newer one still under way:
        // "rewarded: not loaded, loading · last failed in 1.20 s · 3 loads, 1 filled" is one
        // filled, one failed and one running.
        if (!k.last.empty()) {
            line += " \u00b7 last " + k.last;
            if (k.latency >= 0) line += " in " + Fixed(k.latency, 2) + " s";
            if (!k.error.empty()) line += ": " + k.error;
        }
        if (k.loads > 0)
            line += " \u00b7 " + Count(k.loads, "load", "loads") + ", " + std::to_string(k.fills) + " filled";
        out.push_back({line, 2, k.loaded ? Tone::Plain : Tone::Quiet});
    }
}

}  // namespace

nlohmann::ordered_json MediationReportJson() {
    const MediationLog& log = MediationLog::Current();
    J j;
    j["version"] = REDLINE_VERSION;
    j["t"] = Round(Time::time(), 1000);
    j["configuration"] = ConfigJson();
    j["consent"] = ConsentJson();
    const std::string test = TestNetwork();
    j["test"] = test.empty() ? J(nullptr) : J(test);
    J nets = J::array();
    for (const AdNetworkStatus& s : JAdController::NetworkStatuses()) nets.push_back(NetworkJson(s));
    j["networks"] = std::move(nets);
    J requests = J::array();
    // Runs from the front of the deque, so the oldest comes first; the overlay's lines walk the
    // same records backwards.
    for (const AdRequestRecord& r : log.requests()) requests.push_back(RequestJson(r));
    j["requests"] = std::move(requests);
    J videos = J::array();
    for (const VideoRecord& v : log.videos()) videos.push_back(VideoJson(v));
    j["videos"] = std::move(videos);
    return j;
}

std::vector<ReportLine> MediationReportLines() {
    const MediationLog& log = MediationLog::Current();
    std::vector<ReportLine> out;
    const std::string test = TestNetwork();
    // Comes before every section, since test mode changes how all the requests below are to be
    // read.
    if (!test.empty()) out.push_back({"TEST MODE: every request goes to " + test + " alone", 0, Tone::Bad});

    out.push_back({"CONFIGURATION", 0, Tone::Heading});
    const ConfigRecord& c = log.config();
    // An empty source means no configuration yet, so age, version and ETag would only be defaults;
    // the line names the address instead.
    if (c.source.empty()) {
        out.push_back({"not arrived yet \u00b7 asked from " + JAds::xmlUrlAndroid, 1, Tone::Bad});
    } else {
        std::string line = "source " + c.source + " \u00b7 version " + std::to_string(c.sno) + " (sno)";
        line += " \u00b7 age " + Fixed(Time::realtimeSinceStartup() - c.realTime, 0) + " s";
        if (c.source == "cache") line += " (kept from an earlier run)";
        if (c.source == "fallback") line += " (the shipped text)";
        // Only a text fresh from the server is Good. A cached or shipped one still works, so it is
        // Plain; the reason for falling back, if recorded, follows as a Bad line.
        out.push_back({line, 1, c.source == "server" ? Tone::Good : Tone::Plain});
        // On a line of its own: a quoted SHA-256 takes most of the panel's width.
        out.push_back({c.etag.empty() ? std::string("no ETag") : "ETag " + c.etag, 1, Tone::Plain});
        out.push_back({c.url + " \u00b7 " + Count(c.lintWarnings, "lint warning", "lint warnings"), 1,
                       c.lintWarnings ? Tone::Bad : Tone::Plain});
        if (!c.problem.empty())
            out.push_back({"the server's answer was not taken: " + c.problem, 1, Tone::Bad});
    }

    out.push_back({"CONSENT", 0, Tone::Heading});
    std::string consent = "IsAccepted " + std::to_string(PlayerPrefs::GetInt("IsAccepted")) +
                          " \u00b7 IsPrivacyAccept \"" + PlayerPrefs::GetString("IsPrivacyAccept") +
                          "\" \u00b7 ";
    consent += log.networksStartedAt() >= 0 ? "networks started at " + Seconds(log.networksStartedAt())
                                            : std::string("networks not started");
    out.push_back({consent, 1, log.networksStartedAt() >= 0 ? Tone::Good : Tone::Bad});

    out.push_back({"NETWORKS", 0, Tone::Heading});
    for (const AdNetworkStatus& s : JAdController::NetworkStatuses()) NetworkLines(out, s);

    // The number is the log's limit, not how many requests are listed below.
    out.push_back(
        {"REQUESTS (last " + std::to_string(MediationLog::kRequests) + ", newest first)", 0, Tone::Heading});
    if (log.requests().empty()) out.push_back({"none yet", 1, Tone::Quiet});
    for (auto it = log.requests().rbegin(); it != log.requests().rend(); ++it) {
        const AdRequestRecord& r = *it;
        std::string head = Seconds(r.time) + "  " + RequestTitle(r) + "  \u2192 ";
        // A shown ad's detail goes in the head line. Otherwise the head gives the short reason,
        // such as "nothing: not-ready (Google, Unity)", and the detail gets its own line below, so
        // it is never printed twice.
        if (r.why == Why::Shown)
            head += "shown: " + r.detail;
        else
            head += "nothing: " + std::string(WhyName(r.why)) +
                    (r.networks.empty() ? "" : " (" + Join(r.networks, ", ") + ")");
        if (!r.test.empty()) head += "  [TEST " + r.test + "]";
        out.push_back({head, 1, r.why == Why::Shown ? Tone::Good : Tone::Bad});
        if (r.why != Why::Shown && !r.detail.empty()) out.push_back({r.detail, 2, Tone::Plain});
        // No steps means no network was asked. Otherwise they read in the order of the walk:
        // "Google not ready → Unity ready, shown".
        if (!r.steps.empty()) {
            std::vector<std::string> steps;
            for (const ChainStep& st : r.steps) steps.push_back(StepText(st));
            out.push_back({r.kind + " chain \"" + r.key + "\": " + Join(steps, " \u2192 "), 2, Tone::Quiet});
        }
    }

    out.push_back({"REWARDED VIDEOS", 0, Tone::Heading});
    if (log.videos().empty()) out.push_back({"none yet", 1, Tone::Quiet});
    for (auto it = log.videos().rbegin(); it != log.videos().rend(); ++it) {
        const VideoRecord& v = *it;
        std::string line =
            Seconds(v.time) + "  " + v.network + (v.shown ? " video" : " reward without a video");
        line += " \u00b7 " + Count(v.callbacks, "callback", "callbacks");
        if (v.lateCallbacks) line += " (" + std::to_string(v.lateCallbacks) + " after it closed)";
        line += " \u00b7 " + Count(v.rewards, "reward granted", "rewards granted");
        // A reward without a video was never on the screen, so neither ending applies; without
        // this check an unclosed record would claim to be "on screen".
        if (v.shown)
            line += v.closed ? " \u00b7 closed" + (v.result.empty() ? "" : " (" + v.result + ")")
                             : " \u00b7 on screen";
        // Judged by rewards, not callbacks: two callbacks with one reward are Good, since the
        // repeat granted nothing. No reward is Plain, as the video may still be running or have
        // been skipped; more than one breaks the rule of one reward per video.
        out.push_back({line, 1, v.rewards == 1 ? Tone::Good : (v.rewards == 0 ? Tone::Plain : Tone::Bad)});
    }
    return out;
}

ReportWritten WriteMediationReport(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return {{}, "the profile has no folder (a store in memory)"};
    const fs::path path = fs::path(dir) / "mediation-report.json";
    // Kept in the same folder as the final file, because a rename cannot move a file between file
    // systems.
    const fs::path part = fs::path(dir) / "mediation-report.json.part";
    {
        // The inner block closes the stream before the rename below. A folder that does not exist
        // is not created: the open fails and the check after the flush catches it.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << MediationReportJson().dump(2) << "\n";
        // Output is buffered, so a full disk may show only when the data is pushed out; testing
        // the stream before this could miss it.
        out.flush();
        if (!out) {
            // A failure to remove the partial file is ignored, as the failed write is the error
            // worth returning.
            std::error_code ec;
            fs::remove(part, ec);
            return {{}, "cannot write " + part.string()};
        }
    }
    std::error_code ec;
    fs::rename(part, path, ec);  // a reader sees the old report or the new one, never half of one
    if (ec) {
        fs::remove(part, ec);
        return {{}, "cannot write " + path.string() + ": " + ec.message()};
    }
    // Success fills only the path and every failure only the error, so a caller can test either
    // one.
    return {path.string(), {}};
}

}  // namespace rl
