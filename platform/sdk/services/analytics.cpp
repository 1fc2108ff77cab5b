/*
 * Takes the game's named events, checks the name and writes each accepted one to up to three
 * places: the trace, the profile's analytics.jsonl and the store's outbox, from which batches are
 * posted to a server. Start opens a run and clears the state of the one before, LogEvent only
 * buffers and queues, Tick sends at most one batch, and EndFrame writes the frame's lines to the
 * file. The two outputs fail apart from each other: a full disk does not stop the sending, and a
 * dead server does not stop the file. Messaging and the crash reporter's start share the same
 * per-context State.
 */
#include "platform/sdk/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/sdk/device.h"
#include "platform/sdk/services/crash_reporter.h"
#include "platform/sdk/services/services.h"
#include "platform/store/store.h"
#include "redline_version.h"

namespace rl::sdk::analytics {
namespace {

// analytics.jsonl: each frame's lines go out in one write at its end, so a kill tears no line; a
// write that fails half-way (a full disk, a file-size limit) is cut back to the last whole line.
struct LocalFile {
    std::string path;
    int fd = -1;
    off_t size = -1;  // the file's length as this run left it; -1: to be asked for
    std::string pending;
    bool failed = false;  // said once why it cannot be written; it is tried again each frame

    ~LocalFile() { Close(); }
    // Flushes before closing, so lines still pending reach the file they were meant for.
    // Forgetting the size makes the next Flush ask for it again.
    void Close() {
        Flush();
        if (fd >= 0) ::close(fd);
        fd = -1;
        size = -1;
    }

    // Warns once per spell of failure: the flag stays set until a whole write succeeds, so a disk
    // that stays full does not log every frame.
    void Fail(const std::string& what, int err) {
        if (failed) return;
        failed = true;
        Debug::LogWarning("analytics: cannot " + what + " " + path + " (" + std::strerror(err) +
                          "); its events are traced and queued for sending, and the file gets them "
                          "again once it can be written");
    }

    bool Open() {
        if (fd >= 0) return true;
        // Read too: a torn last line is found by reading the end.
        fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            Fail("open", errno);
            return false;
        }
        CutTornLine();
        return true;
    }

    // A last line without its end (the disk filled up, or an older build was killed mid-line) is
    // cut away, so the next line starts on a line of its own.
    void CutTornLine() {
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_size == 0) return;
        off_t end = st.st_size;
        char last = 0;
        if (pread(fd, &last, 1, end - 1) != 1 || last == '\n') return;
        // Searches backwards in blocks for the last newline: in a file of 10000 bytes the first
        // block read is 5904 to 9999. A newline found gives a keep of at least 1, so 0 means none
        // was found yet; if the whole file has none, all of it is cut.
        off_t keep = 0;
        char buf[4096];
        for (off_t at = end; at > 0 && keep == 0;) {
            const off_t from = std::max<off_t>(0, at - static_cast<off_t>(sizeof buf));
            const ssize_t n = pread(fd, buf, static_cast<std::size_t>(at - from), from);
            if (n <= 0) return;
            for (ssize_t i = n - 1; i >= 0; --i)
                if (buf[i] == '\n') {
                    keep = from + i + 1;
                    break;
                }
            at = from;
        }
        if (ftruncate(fd, keep) != 0) {
            Fail("repair", errno);
            return;
        }
        Debug::Log("analytics: cut a torn last line (" + std::to_string(end - keep) + " bytes) from " + path);
    }

    // Writes what the frame gathered, or gives it up: the buffer is emptied on failure too, so it
    // cannot grow while the disk is full. With no path nothing is done.
    void Flush() {
        if (pending.empty() || path.empty()) return;
        if (!Open()) {
            pending.clear();
            return;
        }
        if (size < 0) {
            struct stat st {};
            size = fstat(fd, &st) == 0 ? st.st_size : -1;
        }
        // The length to cut back to if only part of the buffer gets written; -1 when it could not
        // be found out, and then no cut is tried.
        const off_t before = size;
        std::size_t done = 0;
        int err = 0;
        while (done < pending.size()) {
            const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
            // A signal that interrupts the write is no failure; the same bytes are tried again.
            if (n < 0 && errno == EINTR) continue;
            // A write that takes no bytes sets no errno, so it is counted as a full disk; looping
            // on could go on for ever.
            if (n <= 0) {
                err = n < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        pending.clear();
        if (err == 0) {
            if (size >= 0) size += static_cast<off_t>(done);
            if (failed) Debug::Log("analytics: " + path + " is written again");
            failed = false;
            return;
        }
        // Nothing half-written stays behind.
        if (done > 0 && (before < 0 || ftruncate(fd, before) != 0)) {
            // The cut failed too: the torn line is cut at the next start.
            size = -1;
        }
        Fail("write", err);
    }
};

// "YYYY-MM-DD?HH:MM:SS" with `between` between the date and the time, as %04d-%02d-%02d and so on.
std::string SecondText(const DateTime& t, char between) {
    const int parts[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    // The digit code below writes exactly four year digits, so a year outside 0 to 9999 takes the
    // slower formatting.
    if (t.year < 0 || t.year > 9999) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", t.year, t.month, t.day, between,
                      t.hour, t.minute, t.second);
        return buf;
    }
    static constexpr char kSeparators[] = {'-', '-', ' ', ':', ':'};
    std::string out;
    out.reserve(19);
    for (int i = 0; i < 6; ++i) {
        const int v = parts[i];
        // The year's first two digits; its last two come from the lines every part shares. 2024
        // gives 2 and 0 here, then 2 and 4 there.
        if (i == 0) {
            out += static_cast<char>('0' + v / 1000);
            out += static_cast<char>('0' + v / 100 % 10);
        }
        out += static_cast<char>('0' + v / 10 % 10);
        out += static_cast<char>('0' + v % 10);
        // The third gap, between day and time, takes the caller's character in place of the
        // table's blank.
        if (i < 5) out += i == 2 ? between : kSeparators[i];
    }
    return out;
}

// An event's two times: the device's local time (which --clock and clock moves set) for the local
// file, and UTC as the device's clock has it (that less the machine's zone) for the stream. The
// zone is whole seconds, so both are formatted once a second and the milliseconds added.
struct Stamps {
    DateTime second{};
    std::int64_t zoneUs = 0;
    bool made = false;
    std::string local;  // YYYY-MM-DD HH:MM:SS
    std::string utc;    // YYYY-MM-DDTHH:MM:SS

    // Remakes the texts only when the second or the zone has changed. With a zone of +2 hours
    // (7,200,000,000 us) a local 14:05:09 gives 12:05:09 in utc, and the date moves along when the
    // subtraction crosses midnight.
    void At(const DateTime& now, std::int64_t zone) {
        if (made && zone == zoneUs && now.second == second.second && now.minute == second.minute &&
            now.hour == second.hour && now.day == second.day && now.month == second.month &&
            now.year == second.year)
            return;
        second = now;
        second.microsecond = 0;
        zoneUs = zone;
        made = true;
        local = SecondText(second, ' ');
        utc = SecondText(DateTime::FromMicroseconds(second.ToMicroseconds() - zone), 'T');
    }
};

// The sending side's state. The events themselves stay in the store's outbox until the server has
// taken them, so replacing a Sender loses none; an empty url means nothing is sent.
struct Sender {
    std::string url;
    HttpRequest request;
    bool inFlight = false;
    std::int64_t first = 0, last = 0;  // the outbox ids of the batch in flight
    double retryAt = 0;                // real clock
    double backoff = 0;
    double waitingSince = -1;  // real clock: when the oldest waiting event began to wait
    bool failureSaid = false;
};

struct State {
    std::string profileDir;
    LocalFile file;
    std::vector<std::pair<int, Messaging::TokenHandler>> tokens;
    std::vector<std::pair<int, Messaging::MessageHandler>> messages;
    // Counts for both handler lists, so an id names one handler across the two. Start clears the
    // lists but not this counter, so an id kept from an earlier run cannot remove a newer handler.
    int nextId = 1;
    bool appMade = false;

    // The event stream.
    std::string session;
    // The number of the last accepted event; the first of a run is 1.
    std::int64_t seq = 0;
    std::string player;
    std::string app = REDLINE_VERSION;
    std::string os;
    Consent consent = Consent::Unknown;
    std::int64_t zoneUs = 0;  // the machine's local time less UTC
    Stamps stamps;
    bool dropSaid = false;
    std::int64_t dropped = 0;
    Sender sender;
};

State& S() {
    return Context::Current().Service<State>();
}

// Eight random bytes as 16 hex digits: the byte 0xa7 becomes "a7".
std::string SessionId() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (int i = 0; i < 8; ++i) {
        const auto b = static_cast<unsigned>(device() & 0xff);
        out += kHex[b >> 4];
        out += kHex[b & 0xf];
    }
    return out;
}

// The offset in force now, summer time included: an hour east of UTC gives 3,600,000,000. Start
// reads it once, so it stays the same for the run.
std::int64_t MachineZoneUs() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000;
}

// A JSON string; bytes that are not UTF-8 become U+FFFD.
void AppendString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        // Printable ASCII but the quote and the backslash goes as it is, in one piece.
        std::size_t plain = i;
        while (plain < s.size() && static_cast<unsigned char>(s[plain]) >= 0x20 &&
               static_cast<unsigned char>(s[plain]) < 0x80 && s[plain] != '"' && s[plain] != '\\')
            ++plain;
        out.append(s.data() + i, plain - i);
        i = plain;
        if (i == s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t len = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        // The lead byte alone does not settle these. After 0xe0 a second byte below 0xa0 would be
        // an overlong form, and after 0xed one from 0xa0 up would be half of a surrogate pair.
        if (ok && len == 3) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);
        } else if (ok && len == 4) {
            // Likewise 0xf0 with a second byte below 0x90 is overlong, and 0xf4 with one from 0x90
            // up lies beyond U+10FFFF.
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(s.data() + i, len);
            i += len;
        } else {
            // Only one byte is passed over, so the reading picks up again at the very next one. A
            // three-byte character cut off after two bytes gives two replacement characters.
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    out += '"';
}

// Numbers go through to_chars, which ignores the locale, so the decimal point stays a point; a
// double takes its shortest exact form, 2.0 being written as 2. JSON has no infinity or NaN, so
// those become null.
void AppendValue(std::string& out, const ParameterValue& v) {
    char buf[32];
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        out.append(buf, std::to_chars(buf, buf + sizeof buf, *i).ptr);
    } else if (const auto* d = std::get_if<double>(&v)) {
        if (std::isfinite(*d))
            out.append(buf, std::to_chars(buf, buf + sizeof buf, *d).ptr);
        else
            out += "null";
    } else if (const auto* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else {
        AppendString(out, std::get<std::string>(v));
    }
}

// Writes its own leading comma, so another field must already stand before it.
void AppendField(std::string& out, std::string_view key, std::string_view text) {
    out += ',';
    AppendString(out, key);
    out += ':';
    AppendString(out, text);
}

// A parameter named like one of the line's own fields would hide it; it goes under "param_NAME".
bool OwnField(std::string_view key, bool stream) {
    if (key == "name" || key == "at") return true;
    if (!stream) return false;
    for (std::string_view k : {"id", "session", "seq", "app", "os", "consent", "player"})
        if (key == k) return true;
    return false;
}

void AppendParameters(std::string& out, const std::vector<Parameter>& parameters, bool stream) {
    for (const Parameter& p : parameters) {
        out += ',';
        if (OwnField(p.name, stream)) {
            std::string key = "param_" + p.name;
            AppendString(out, key);
        } else {
            AppendString(out, p.name);
        }
        out += ':';
        AppendValue(out, p.value);
    }
}

// Puts a finished line in the outbox, whatever the consent and even with no endpoint set. Past
// kKeep the oldest go: with one too many, over is 1 and just the front entry is removed.
void Enqueue(State& s, std::string line) {
    Store* store = Store::Current();
    if (!store) return;
    store->OutboxAppend(std::move(line));
    // Only the first waiting event starts the clock; later ones must not push the batch back.
    if (s.sender.waitingSince < 0) s.sender.waitingSince = Time::realtimeSinceStartup();
    const auto& box = store->Outbox();
    if (box.size() <= EventStream::kKeep) return;
    const std::size_t over = box.size() - EventStream::kKeep;
    s.dropped += static_cast<std::int64_t>(over);
    if (!s.dropSaid) {
        s.dropSaid = true;
        Debug::LogWarning("analytics: " + std::to_string(EventStream::kKeep) +
                          " events are waiting to be sent, the most the device keeps; the oldest are "
                          "dropped from now on");
    }
    store->OutboxRemove(box.front().id, box[over - 1].id);
}

// Posts the oldest events as one body, a JSON object to a line. One batch is under way at a time,
// and a batch goes once kBatch events wait or the oldest has waited kBatchWait. Without accepted
// consent nothing is sent and the events go on gathering.
void Send(State& s) {
    Sender& q = s.sender;
    Store* store = Store::Current();
    if (q.url.empty() || q.inFlight || s.consent != Consent::Accepted || !store) return;
    const auto& box = store->Outbox();
    if (box.empty()) {
        q.waitingSince = -1;
        return;
    }
    const double now = Time::realtimeSinceStartup();
    // Start makes a fresh Sender but leaves the outbox as it is, so events may be waiting with no
    // start time noted.
    if (q.waitingSince < 0) q.waitingSince = now;
    if (now < q.retryAt) return;
    if (box.size() < EventStream::kBatch && now - q.waitingSince < EventStream::kBatchWait) return;
    const std::size_t n = std::min(box.size(), EventStream::kBatch);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) bytes += box[i].body.size() + 1;
    std::string body;
    body.reserve(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        body += box[i].body;
        body += '\n';
    }
    // The batch is remembered by ids, not positions: events may be added, or the oldest dropped,
    // before the answer comes, and only the ones sent may then be removed.
    q.first = box.front().id;
    q.last = box[n - 1].id;
    q.inFlight = true;
    q.request = Http::PostBody(q.url, std::move(body), "application/x-ndjson", true);
    const std::string url = q.url;
    q.request.OnDone([url](const HttpResponse& r) {
        auto& st = S();
        Sender& sq = st.sender;
        if (!sq.inFlight || sq.url != url) return;  // a new run or endpoint meanwhile
        sq.inFlight = false;
        sq.request = {};
        const double at = Time::realtimeSinceStartup();
        if (r.ok) {
            // Events leave the outbox only now. A batch whose answer is lost is sent again, its
            // lines still carrying the ids they were first given.
            if (Store* store = Store::Current()) store->OutboxRemove(sq.first, sq.last);
            sq.backoff = 0;
            sq.retryAt = 0;
            if (sq.failureSaid) Debug::Log("analytics: events reach " + url + " again");
            sq.failureSaid = false;
            // What waits now began to wait at the latest when this batch came back.
            sq.waitingSince = at;
            return;
        }
        // The wait doubles with each failure in a row: 1, 2, 4, 8 seconds and so on, up to
        // kMaxBackoff. waitingSince stays as it was, so the retry does not wait for a new batch to
        // fill.
        sq.backoff = sq.backoff <= 0 ? 1 : std::min(EventStream::kMaxBackoff, sq.backoff * 2);
        sq.retryAt = at + sq.backoff;
        const std::string why = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
        if (!sq.failureSaid)
            Debug::LogWarning("analytics: sending events to " + url + " failed (" + why +
                              "); they stay queued and are sent again, first in " +
                              std::to_string(static_cast<int>(sq.backoff)) + " s");
        sq.failureSaid = true;
    });
}

// Calls all the token handlers there are when the delayed call runs. A new registration therefore
// brings the token to the earlier handlers again, and one removed in the meantime is not called.
void SendToken() {
    Services::Later([] {
        // Handlers may register more handlers while they run.
        auto handlers = S().tokens;
        for (auto& [id, fn] : handlers)
            if (fn) fn("sandbox-registration-token");
    });
}

}  // namespace

std::string_view NameOf(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration.
    return "UnavailableOther";
}

void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // The status is settled at the call; a change of the configuration before the callback runs
    // does not alter it.
    const DependencyStatus status = Services::Config().analyticsDepsMissing
                                        ? DependencyStatus::UnavailableMissing
                                        : DependencyStatus::Available;
    Services::Later([done = std::move(done), status] {
        if (done) done(status);
    });
}

// The object lives as long as the process, but the crash reporter is started by the first call
// after each Start, which clears appMade. It needs the profile directory, so Start has to come
// before.
App& App::DefaultInstance() {
    static App app;
    auto& s = S();
    if (!s.appMade) {
        s.appMade = true;
        CrashReporter::Start(s.profileDir);
    }
    return app;
}

bool Analytics::LogEvent(std::string_view name) {
    return LogEvent(name, std::vector<Parameter>{});
}

bool Analytics::LogEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    return LogEvent(name, std::vector<Parameter>{{std::string(parameter), value}});
}

bool Analytics::LogEvent(std::string_view name, std::string_view parameter, double value) {
    return LogEvent(name, std::vector<Parameter>{{std::string(parameter), value}});
}

// Says why a name is refused; empty means it is accepted. The prefixes count with their underscore
// and in lower case only: "ga_open" is refused, "gamma" passes.
std::string Analytics::WhyRefused(std::string_view name) {
    for (std::string_view reserved : {"firebase_", "google_", "ga_"})
        if (name.starts_with(reserved))
            return "begins with \"" + std::string(reserved) + "\", a prefix the service keeps for itself";
    bool ok = !name.empty() && name.size() <= 40 && std::isalpha(static_cast<unsigned char>(name[0]));
    // The cast matters: isalnum is undefined for negative values, which a plain char holds for
    // bytes from 0x80 up on many platforms.
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!ok) return "is not valid (1 to 40 letters, digits and underscores, starting with a letter)";
    return {};
}

// All the other overloads end here. The name is checked before anything is counted or written, so
// a refused event leaves no gap in the sequence numbers.
bool Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (std::string why = WhyRefused(name); !why.empty()) {
        Debug::LogWarning("analytics: the event name " + LogValue(name, true) + " " + why +
                          "; the event is dropped");
        return false;
    }
    auto& s = S();
    const std::int64_t seq = ++s.seq;
    if (Trace::HasListeners()) {
        std::vector<TraceField> fields;
        fields.reserve(parameters.size() + 2);
        fields.emplace_back("name", name);
        fields.emplace_back("seq", seq);
        for (const Parameter& p : parameters) {
            const std::string key = p.name == "name" || p.name == "at" ? "param_" + p.name : p.name;
            std::visit([&](const auto& v) { fields.emplace_back(key, v); }, p.value);
        }
        Trace::Emit("analytics", std::move(fields));
    }
    // One reading of the clock serves both outputs, so the file and the stream agree on the
    // second.
    const DateTime now = DateTime::Now();
    s.stamps.At(now, s.zoneUs);
    if (!s.profileDir.empty()) {
        // The local file keeps the line it always had: the device's local time, the name, the
        // parameters.
        std::string& out = s.file.pending;
        out += "{\"at\":\"";
        out += s.stamps.local;
        out += "\",\"name\":";
        AppendString(out, name);
        AppendParameters(out, parameters, false);
        out += "}\n";
    }
    // Without a store there is no outbox, and the event gets no stream line.
    if (Store::Current()) {
        std::string line;
        line.reserve(224 + parameters.size() * 24);
        char num[24];
        line += "{\"id\":\"";
        // Session and number together make the id: the twelfth event of a run ends in "-12".
        line += s.session;
        line += '-';
        line.append(num, std::to_chars(num, num + sizeof num, seq).ptr);
        line += "\",\"session\":\"";
        line += s.session;
        line += "\",\"seq\":";
        line.append(num, std::to_chars(num, num + sizeof num, seq).ptr);
        line += ",\"at\":\"";
        line += s.stamps.utc;
        // Stamps keeps whole seconds, so the milliseconds come from the reading itself, rounded
        // down and padded: 45,678 microseconds give 45 and are written as .045Z. The array also
        // holds the closing quote.
        const int ms = now.microsecond / 1000;
        const char millis[] = {'.',
                               static_cast<char>('0' + ms / 100),
                               static_cast<char>('0' + ms / 10 % 10),
                               static_cast<char>('0' + ms % 10),
                               'Z',
                               '"'};
        line.append(millis, sizeof millis);
        line += ",\"name\":";
        AppendString(line, name);
        AppendField(line, "app", s.app);
        AppendField(line, "os", s.os);
        AppendField(line, "consent", NameOf(s.consent));
        AppendField(line, "player", s.player);
        AppendParameters(line, parameters, true);
        // No newline here: Send adds one after each line when it builds the body.
        line += '}';
        Enqueue(s, std::move(line));
    }
    return true;
}

std::string_view NameOf(Consent consent) {
    switch (consent) {
        case Consent::Accepted:
            return "accepted";
        case Consent::Guest:
            return "guest";
        case Consent::Unknown:
            break;
    }
    return "unknown";
}

// Counts for sending from the next Send on. Lines already queued keep the consent they were
// written with.
void EventStream::SetConsent(Consent consent) {
    S().consent = consent;
}

Consent EventStream::GetConsent() {
    return S().consent;
}

// The same url again keeps the backoff and the batch under way. A new one cancels that batch and
// begins afresh; its events were never taken out of the outbox, so they go to the new endpoint.
void EventStream::SetEndpoint(std::string url) {
    auto& q = S().sender;
    if (q.url == url) return;
    if (q.inFlight) q.request.Cancel();
    q = Sender{};
    q.url = std::move(url);
}

const std::string& EventStream::Session() {
    return S().session;
}

// Includes the events of a batch still under way.
std::size_t EventStream::Waiting() {
    const Store* store = Store::Current();
    return store ? store->Outbox().size() : 0;
}

int Messaging::TokenReceived(TokenHandler fn) {
    auto& s = S();
    s.tokens.emplace_back(s.nextId, std::move(fn));
    SendToken();
    // The counter moves only here, so the id returned is the one stored with the handler.
    return s.nextId++;
}

int Messaging::MessageReceived(MessageHandler fn) {
    auto& s = S();
    s.messages.emplace_back(s.nextId, std::move(fn));
    return s.nextId++;
}

void Messaging::Remove(int id) {
    auto& s = S();
    std::erase_if(s.tokens, [id](const auto& h) { return h.first == id; });
    std::erase_if(s.messages, [id](const auto& h) { return h.first == id; });
}

void Messaging::Deliver(const std::string& sender) {
    // A copy, because a handler may add or remove handlers while it runs; one removed during the
    // delivery is still called.
    auto handlers = S().messages;
    if (handlers.empty()) {
        Debug::Log("messaging: no handler for the message from " + LogValue(sender) + "; it is dropped");
        return;
    }
    const Message m{.from = sender};
    for (auto& [id, fn] : handlers)
        if (fn) fn(m);
}

// Begins a run. The endpoint and the consent are cleared with the rest, so both have to be set
// after this call, while events left in the outbox stay for the new run to send.
void Start(const std::string& profileDir) {
    auto& s = S();
    // Close comes before the assignment, which would otherwise overwrite the open descriptor and
    // the pending lines.
    s.file.Close();
    s.file = LocalFile{};
    s.profileDir = profileDir;
    if (!profileDir.empty()) {
        s.file.path = (std::filesystem::path(profileDir) / "analytics.jsonl").string();
        // Opened now rather than at the first write, so a torn line is cut and an unwritable file
        // reported at the start.
        s.file.Open();
    }
    s.tokens.clear();
    s.messages.clear();
    s.appMade = false;
    if (s.sender.inFlight) s.sender.request.Cancel();
    s.sender = Sender{};
    // Never from the run's seed: two runs of one seed are two sessions to the server.
    s.session = SessionId();
    s.seq = 0;
    s.consent = Consent::Unknown;
    s.os = Device::OperatingSystem();
    s.zoneUs = MachineZoneUs();
    s.dropSaid = false;
    s.dropped = 0;
    s.player.clear();
    if (Store* store = Store::Current()) {
        s.player = store->GetString(EventStream::kPlayerKey);
        // The player's id is made once and kept in the store, so later runs on the same store find
        // it. Without a store it stays empty.
        if (s.player.empty()) {
            s.player = Random::Id(16);
            store->SetString(EventStream::kPlayerKey, s.player);
        }
    }
    CrashReporter::Reset();
}

// Reads the consent, the backoff and the batch limits anew at each call, so a batch held back
// earlier goes out at a later one.
void Tick() {
    Send(S());
}

void EndFrame() {
    S().file.Flush();
}

}  // namespace rl::sdk::analytics
