/*
 * Keeps an in-memory record of ad requests, loads and rewarded videos, and tells listeners about
 * each new event. Adapters report load and video events, which are matched to their records by
 * network name, and for loads by kind as well. Every change raises version_, so a reader can
 * detect one by comparing numbers. Records are stored and the version raised before listeners run,
 * so a listener that reads the log sees the new state.
 */
#include "ads/MediationLog.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/core/time.h"

namespace rl {
namespace {

// The order must match the indexes written by SetDeployed.
constexpr std::string_view kNetworks[3] = {"Google", "Unity", "Facebook"};

// Joins both names into one map key: "Google" and "skip" give "Google/skip".
std::string LoadKey(std::string_view network, std::string_view kind) {
    std::string key(network);
    key += '/';
    key += kind;
    return key;
}

// Copies first: a listener may add or remove listeners.
template <class List, class... Args>
void Notify(const List& list, const Args&... args) {
    const auto copy = list;
    for (const auto& [id, fn] : copy)
        if (fn) fn(args...);
}

}  // namespace

// The last enumerator leaves the switch for the final return, so a value outside the enum also
// gets a name.
std::string_view WhyName(Why why) {
    switch (why) {
        case Why::Shown:
            return "shown";
        case Why::AdsOff:
            return "ads-off";
        case Why::ConsentPending:
            return "consent-pending";
        case Why::Interval:
            return "interval";
        case Why::NoChain:
            return "no-chain";
        case Why::NotReady:
            return "not-ready";
        case Why::VideoUp:
            return "video-up";
        case Why::SwitchedOff:
            break;
    }
    return "switched-off";
}

std::string_view SdkStateName(SdkState state) {
    switch (state) {
        case SdkState::Absent:
            return "absent";
        case SdkState::WaitingForConsent:
            return "waiting for consent";
        case SdkState::Initialising:
            return "initialising";
        case SdkState::Ready:
            return "ready";
        case SdkState::Failed:
            break;
    }
    return "failed";
}

MediationLog& MediationLog::Current() {
    return Context::Current().Service<MediationLog>();
}

// Listeners stay registered, and the sequence and version counters run on. A version seen before
// the reset therefore cannot reappear right after it.
void MediationLog::Reset() {
    config_ = {};
    networksStartedAt_ = -1;
    std::fill(std::begin(deployed_), std::end(deployed_), true);
    requests_.clear();
    videos_.clear();
    loads_.clear();
    ++version_;
}

void MediationLog::SetConfig(ConfigRecord config) {
    config_ = std::move(config);
    ++version_;
}

void MediationLog::NetworksStarted() {
    // Only the first call since a reset sets the time; -1 means not started.
    if (networksStartedAt_ >= 0) return;
    networksStartedAt_ = Time::time();
    ++version_;
}

void MediationLog::SetDeployed(bool google, bool unity, bool facebook) {
    deployed_[0] = google;
    deployed_[1] = unity;
    deployed_[2] = facebook;
    ++version_;
}

bool MediationLog::Deployed(std::string_view network) const {
    for (std::size_t i = 0; i < 3; ++i)
        if (kNetworks[i] == network) return deployed_[i];
    // A name outside the table, such as "Applovin", counts as not deployed.
    return false;
}

void MediationLog::AddRequest(AdRequestRecord record) {
    // Requests and videos draw on the same counter, so their numbers give one common order across
    // both lists.
    record.seq = ++seq_;
    requests_.push_back(std::move(record));
    while (requests_.size() > kRequests) requests_.pop_front();
    ++version_;
    Notify(requestListeners_, requests_.back());
}

// ---- loads

void MediationLog::LoadStarted(std::string_view network, std::string_view kind) {
    // The first report for a network and kind creates its entry.
    KindLoads& l = loads_[LoadKey(network, kind)];
    l.started = Time::realtimeSinceStartup();
    l.status.loading = true;
    ++l.status.loads;
    ++version_;
    Notify(loadListeners_, network, kind, std::string_view("load"), std::string_view());
}

void MediationLog::LoadEnded(std::string_view network, std::string_view kind, bool filled,
                             std::string_view error) {
    KindLoads& l = loads_[LoadKey(network, kind)];
    l.status.loading = false;
    l.status.last = filled ? "loaded" : "failed";
    l.status.error = filled ? std::string() : std::string(error);
    // A start at 10.0 and an end at 12.5 give 2.5 seconds. An end without a recorded start gives
    // -1.
    l.status.latency = l.started >= 0 ? Time::realtimeSinceStartup() - l.started : -1;
    if (filled) ++l.status.fills;
    // Clears the start so that a second end report cannot be timed against the same load.
    l.started = -1;
    ++version_;
    Notify(loadListeners_, network, kind, std::string_view(filled ? "loaded" : "failed"), error);
}

AdKindStatus MediationLog::Loads(std::string_view network, std::string_view kind) const {
    // Uses find so that asking about an unknown pair adds no entry; the caller gets default values
    // with the kind filled in.
    auto it = loads_.find(LoadKey(network, kind));
    AdKindStatus s = it == loads_.end() ? AdKindStatus{} : it->second.status;
    s.kind = std::string(kind);
    return s;
}

// ---- rewarded videos

VideoRecord& MediationLog::VideoOf(std::string_view network) {
    // Searches from the newest, so a callback is credited to the latest video of its network.
    for (auto it = videos_.rbegin(); it != videos_.rend(); ++it)
        if (it->network == network) return *it;
    // A reward without a video shown through an adapter (a plugin's event).
    VideoRecord v;
    v.seq = ++seq_;
    v.time = Time::time();
    v.network = std::string(network);
    // Marks the record as made for a callback alone; VideoClosed passes over such records.
    v.shown = false;
    videos_.push_back(std::move(v));
    while (videos_.size() > kVideos) videos_.pop_front();
    return videos_.back();
}

void MediationLog::Changed(const VideoRecord& v) {
    ++version_;
    Notify(videoListeners_, v);
}

void MediationLog::VideoShown(std::string_view network) {
    VideoRecord v;
    v.seq = ++seq_;
    v.time = Time::time();
    v.network = std::string(network);
    videos_.push_back(std::move(v));
    while (videos_.size() > kVideos) videos_.pop_front();
    Changed(videos_.back());
}

void MediationLog::VideoCallback(std::string_view network) {
    VideoRecord& v = VideoOf(network);
    ++v.callbacks;
    // A callback after the close is counted in both totals: one before and one after give
    // callbacks 2 and lateCallbacks 1.
    if (v.closed) ++v.lateCallbacks;
    Changed(v);
}

void MediationLog::RewardGranted(std::string_view network) {
    VideoRecord& v = VideoOf(network);
    ++v.rewards;
    Changed(v);
}

void MediationLog::VideoClosed(std::string_view network, std::string_view result) {
    for (auto it = videos_.rbegin(); it != videos_.rend(); ++it)
        if (it->network == network && it->shown) {
            // A repeated close stops at the newest shown video, keeping its first result and never
            // closing an older one by mistake.
            if (it->closed) return;
            it->closed = true;
            it->result = std::string(result);
            Changed(*it);
            return;
        }
}

// ---- listeners

int MediationLog::OnRequest(RequestListener fn) {
    // All three listener lists take ids from one counter, so an id is unique across them.
    requestListeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
}
int MediationLog::OnVideo(VideoListener fn) {
    videoListeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
}
int MediationLog::OnLoad(LoadListener fn) {
    loadListeners_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
}
void MediationLog::RemoveListener(int id) {
    // The id does not tell which list it belongs to, so all three are searched; an unknown id
    // removes nothing.
    auto drop = [id](auto& list) { std::erase_if(list, [id](const auto& p) { return p.first == id; }); };
    drop(requestListeners_);
    drop(videoListeners_);
    drop(loadListeners_);
}

}  // namespace rl
