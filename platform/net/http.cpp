#include "platform/net/http.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/net/curl_library.h"
#include "redline_version.h"

namespace rl {

struct HttpRequest::State {
    HttpResponse response;
    std::function<void(const HttpResponse&)> onDone;
};

namespace {

using StatePtr = std::shared_ptr<HttpRequest::State>;

// One request. The main thread makes it and hands it to the transfer thread, which runs it with
// curl and hands it back with its outcome; in between only that thread touches it. A request
// refused before it reached curl has no easy handle and carries its error until the next Poll
// completes it, so every completion happens in Poll.
struct Transfer {
    CURL* easy = nullptr;
    StatePtr state;
    std::string method;
    std::string url;
    std::string postBody;                     // curl reads the form from here while the transfer runs
    bool gzip = false;                        // the transfer thread compresses postBody before the transfer
    bool rawBody = false;                     // postBody is sent as it is, with a Content-Type header
    std::vector<std::string> requestHeaders;  // "Name: value"
    curl_slist* headerList = nullptr;         // curl reads them from here while the transfer runs
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // of the last reply so far
    std::size_t cap = 0;
    bool tooLarge = false;
    std::string earlyError;
    char errbuf[CURL_ERROR_SIZE] = {};
    HttpResponse outcome;  // set by the transfer thread when curl is done with it

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { curl_slist_free_all(headerList); }
};

struct Completion {
    StatePtr state;
    std::function<void(const HttpResponse&)> onDone;
};

// The time a frame spends in the client's calls (Poll, and the requests made since the previous
// Poll): wall time, or the thread's processor time when the system preempted it meanwhile.
class WaitMeter {
public:
    // The count of preemptions is read first and last, so that one at any of the clocks' own calls
    // is seen too.
    void Start() {
        involuntary_ = Involuntary();
        cpuStart_ = CpuMs();
        start_ = std::chrono::steady_clock::now();
    }
    void Stop() {
        wallMs_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        cpuMs_ += CpuMs() - cpuStart_;
        preempted_ = preempted_ || Involuntary() != involuntary_;
        measured_ = true;
    }
    void EndFrame() {
        if (!measured_) return;
        ++waits.frames;
        if (preempted_) ++waits.preempted;
        const double ms = preempted_ ? cpuMs_ : wallMs_;
        waits.maxMs = std::max(waits.maxMs, ms);
        waits.totalMs += ms;
        wallMs_ = cpuMs_ = 0;
        preempted_ = measured_ = false;
    }
    HttpWaits waits;

private:
    static long Involuntary() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nivcsw;
    }
    static double CpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    std::chrono::steady_clock::time_point start_;
    double cpuStart_ = 0;
    long involuntary_ = 0;
    double wallMs_ = 0, cpuMs_ = 0;
    bool preempted_ = false;
    bool measured_ = false;
};

// A request as the main thread knows it while curl runs it.
struct InFlight {
    StatePtr state;
    std::string method;
    std::string url;
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    // Counted here because a chunked or compressed reply announces no length that curl could check.
    if (t->body.size() + bytes > t->cap) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

// One header line of a reply. A status line starts a reply afresh (a redirect's, or an interim
// 100), so only the last reply's fields are kept.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->headers.clear();
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || t->headers.size() >= 100) return bytes;
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t->headers.emplace_back(std::move(name), std::string(value));
    return bytes;
}

long Info(CURL* easy, CURLINFO what) {
    long v = 0;
    curl_easy_getinfo(easy, what, &v);
    return v;
}

std::string ErrorText(const Transfer& t, CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timeout";
        case CURLE_FILESIZE_EXCEEDED:
            return "too large";
        case CURLE_WRITE_ERROR:
            if (t.tooLarge) return "too large";
            break;
        case CURLE_COULDNT_CONNECT:
            return Info(t.easy, CURLINFO_OS_ERRNO) == ECONNREFUSED ? "connection refused"
                                                                   : "could not connect";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "unknown host";
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects";
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first URL's scheme was checked before the transfer started, so this is either a
            // redirect to a scheme we do not follow or a reply without an HTTP status line.
            return Info(t.easy, CURLINFO_REDIRECT_COUNT) > 0 ? "protocol not allowed" : "bad reply";
        case CURLE_WEIRD_SERVER_REPLY:
            return "bad reply";
        case CURLE_GOT_NOTHING:
            return "empty reply";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "connection lost";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "certificate not trusted";
        case CURLE_SSL_CONNECT_ERROR:
            return "tls handshake failed";
        case CURLE_URL_MALFORMAT:
            return "bad url";
        default:
            break;
    }
    return t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
}

// Names under .invalid never resolve (the shipped settings use them as placeholders).
bool IsInvalidName(std::string h) {
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
    while (!h.empty() && h.back() == '.') h.pop_back();
    return h == "invalid" || h.ends_with(".invalid");
}

// Only http and https go out; anything else never reaches curl.
std::string CheckUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string err;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        err = "bad url";
    } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        err = "bad url";
    } else if (std::string_view s(scheme); s != "http" && s != "https") {
        err = "protocol not allowed";
    } else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        err = "bad url";
    } else if (IsInvalidName(host)) {
        err = "unknown host";  // no lookup leaves the machine for it
    }
    curl_free(host);
    curl_free(scheme);
    curl_url_cleanup(u);
    return err;
}

void SetBody(Transfer& t) {
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.postBody.c_str());
}

void Configure(Transfer& t, const HttpLimits& l) {
    CURL* h = t.easy;
    curl_easy_setopt(h, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(h, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    for (const auto& line : t.requestHeaders)
        if (curl_slist* grown = curl_slist_append(t.headerList, line.c_str())) t.headerList = grown;
    if (t.headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headerList);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Redline/" REDLINE_VERSION);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // it runs on a thread of its own
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, l.maxRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, l.connectMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, l.totalMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, l.lowSpeedBytesPerSec);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, l.lowSpeedSeconds);
    // Refuses a reply that announces a length over the cap before any of it is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (t.method == "POST") {
        if (!t.gzip) SetBody(t);
    }
}

// Compresses the body as a gzip stream; false when zlib fails (the body is then sent as it is).
bool Gzip(std::string& body) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return false;
    body = std::move(out);
    return true;
}

// On the transfer thread, before curl starts the transfer.
void PrepareBody(Transfer& t) {
    if (!t.gzip) return;
    if (Gzip(t.postBody)) {
        curl_slist* grown = curl_slist_append(t.headerList, "Content-Encoding: gzip");
        if (grown) t.headerList = grown;
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
    }
    // Otherwise it goes plain: the reply tells whether the server takes it.
    SetBody(t);
}

std::string EncodeForm(CURL* easy, const Http::Fields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        char* ek = curl_easy_escape(easy, k.data(), static_cast<int>(k.size()));
        char* ev = curl_easy_escape(easy, v.data(), static_cast<int>(v.size()));
        if (!out.empty()) out += '&';
        out.append(ek ? ek : "").append("=").append(ev ? ev : "");
        curl_free(ek);
        curl_free(ev);
    }
    return out;
}

HttpRequest::State& Finish(const InFlight& p, HttpResponse r) {
    r.done = true;
    if (r.error.empty())
        Trace::Emit("http", {{"method", p.method}, {"url", p.url}, {"status", r.status}});
    else
        Trace::Emit("http", {{"method", p.method}, {"url", p.url}, {"error", r.error}});
    p.state->response = std::move(r);
    return *p.state;
}

HttpResponse Outcome(Transfer& t, CURLcode code) {
    HttpResponse r;
    if (code != CURLE_OK) {
        r.error = ErrorText(t, code);
        return r;
    }
    r.status = Info(t.easy, CURLINFO_RESPONSE_CODE);
    r.ok = r.status >= 200 && r.status < 300;
    r.body = std::move(t.body);
    r.headers = std::move(t.headers);
    return r;
}

HttpResponse Failed(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

// curl's work (name lookups, TLS handshakes with their certificate store, reading and writing the
// sockets) runs on a thread of its own, so that no frame ever waits for any of it: the frame only
// hands requests over and takes finished ones back, under a lock held for a few moves.
struct Client {
    // Main thread.
    bool globalInit = false;
    bool inPoll = false;
    HttpLimits limits;
    WaitMeter meter;
    std::vector<InFlight> pending;                  // handed over, not yet completed; in order
    std::vector<std::unique_ptr<Transfer>> early;   // refused before curl, completed at the next Poll
    std::vector<std::unique_ptr<Transfer>> outbox;  // for the transfer thread, at the next exchange
    std::vector<const HttpRequest::State*> outCancels;
    std::vector<std::unique_ptr<Transfer>> taken;  // finished, taken from the transfer thread

    // Shared with the transfer thread, under `lock`.
    std::mutex lock;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<const HttpRequest::State*> cancels;
    std::vector<std::unique_ptr<Transfer>> finished;
    bool stop = false;
    CURLM* multi = nullptr;  // used by the transfer thread only, but for its wake-up
    std::thread worker;
    // Loads curl and starts the transfer thread off the main thread, before the first request.
    // Requests made while it works wait in `waiting`, and are set up at the first Poll after.
    std::thread starter;
    std::mutex startLock;
    std::atomic<bool> starting{false};  // the starter runs or ran
    std::atomic<bool> started{false};   // it is done, with curl loaded or not
    std::string startError;             // why curl could not be loaded; logged by the main thread
    bool startErrorLogged = false;
    struct Waiting {
        std::unique_ptr<Transfer> transfer;
        std::optional<Http::Fields> fields;
    };
    std::vector<Waiting> waiting;  // main thread
    bool background = false;       // set up on the starter, after the first frame
    int polls = 0;

    // At process exit nothing may be traced or called back any more; only release what is held.
    ~Client() { StopWorker(); }

    // Blocks a signal-free thread out of the main thread's way: the game's handlers run there.
    template <class F>
    static std::thread QuietThread(F&& f) {
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        std::thread t(std::forward<F>(f));
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return t;
    }

    void StartSoon() {
        if (starting || multi) return;
        starting = true;
        starter = QuietThread([this] { Start(); });
    }

    // Whether a request made now would wait for the starter (in the background, one made before the
    // starter goes: it waits for it too).
    bool StillStarting() const { return (background || starting) && !started; }

    bool Start() {
        std::lock_guard<std::mutex> g(startLock);
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = true; }
        } done{started};
        if (!curl_library::Load(&startError)) return false;
        if (!globalInit) {
            if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
            globalInit = true;
        }
        if (multi) return true;
        multi = curl_multi_init();
        if (!multi) return false;
        stop = false;
        std::promise<void> running;
        std::future<void> started = running.get_future();
        worker = QuietThread([this, &running] { Run(running); });
        // The thread's own start-up (its stack, its allocator) is over before any frame goes on.
        started.wait();
        return true;
    }

    // Ends the transfer thread and releases every handle; the requests it held are dropped.
    void StopWorker() {
        if (starter.joinable()) starter.join();
        if (!multi) return;
        {
            std::lock_guard<std::mutex> g(lock);
            stop = true;
        }
        curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        for (auto* box : {&incoming, &outbox})
            for (auto& t : *box) curl_easy_cleanup(t->easy);
        incoming.clear();
        outbox.clear();
        finished.clear();
        taken.clear();
        cancels.clear();
        outCancels.clear();
        curl_multi_cleanup(multi);
        multi = nullptr;
    }

    void Hand(std::unique_ptr<Transfer> t) {
        outbox.push_back(std::move(t));
        Exchange();
    }

    void Cancel(const HttpRequest::State* s) {
        outCancels.push_back(s);
        Exchange();
    }

    // Hands over what the main thread has for the transfer thread and takes what it finished. The
    // main thread never waits for the lock: when the transfer thread holds it (and the system has
    // preempted it there), the exchange waits for the next call, the next frame at the latest.
    void Exchange() {
        std::unique_lock<std::mutex> g(lock, std::try_to_lock);
        if (!g.owns_lock()) return;
        const bool news = !outbox.empty() || !outCancels.empty();
        for (auto& t : outbox) incoming.push_back(std::move(t));
        outbox.clear();
        cancels.insert(cancels.end(), outCancels.begin(), outCancels.end());
        outCancels.clear();
        for (auto& t : finished) taken.push_back(std::move(t));
        finished.clear();
        g.unlock();
        if (news) curl_multi_wakeup(multi);
    }

    // ---- the transfer thread

    void Run(std::promise<void>& started) {
        std::vector<std::unique_ptr<Transfer>> running;
        running.reserve(16);
        int idle = 0;
        curl_multi_perform(multi, &idle);
        started.set_value();
        auto release = [this](Transfer& t) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        };
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> added;
            std::vector<const HttpRequest::State*> cancelled;
            {
                std::lock_guard<std::mutex> g(lock);
                if (stop) break;
                added.swap(incoming);
                cancelled.swap(cancels);
            }
            std::vector<std::unique_ptr<Transfer>> done;
            for (auto& t : added) {
                PrepareBody(*t);
                if (curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
                    running.push_back(std::move(t));
                } else {
                    curl_easy_cleanup(t->easy);
                    t->easy = nullptr;
                    t->outcome.error = "http unavailable";
                    done.push_back(std::move(t));
                }
            }
            for (const auto* s : cancelled)
                std::erase_if(running, [&](auto& t) {
                    if (t->state.get() != s) return false;
                    release(*t);
                    return true;
                });
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode code = msg->data.result;
                auto it =
                    std::find_if(running.begin(), running.end(), [easy](auto& t) { return t->easy == easy; });
                if (it == running.end()) continue;
                std::unique_ptr<Transfer> t = std::move(*it);
                running.erase(it);
                t->outcome = Outcome(*t, code);
                release(*t);
                done.push_back(std::move(t));
            }
            if (!done.empty()) {
                std::lock_guard<std::mutex> g(lock);
                for (auto& t : done) finished.push_back(std::move(t));
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : running) release(*t);
    }
};

Client& E() {
    return Context::Current().Service<Client>();
}

// Hands a request to curl, or completes it at the next Poll when it cannot go out.
void SetUp(Client& e, std::unique_ptr<Transfer> t, const Http::Fields* fields) {
    t->earlyError = CheckUrl(t->url);
    if (t->earlyError.empty() && !e.Start()) {
        t->earlyError = "http unavailable";
        if (!e.startError.empty() && !e.startErrorLogged) {
            Debug::LogError("http: " + e.startError + "; no request can be made");
            e.startErrorLogged = true;
        }
    }
    if (t->earlyError.empty() && !(t->easy = curl_easy_init())) t->earlyError = "out of memory";
    if (t->earlyError.empty()) {
        if (fields) t->postBody = EncodeForm(t->easy, *fields);
        Configure(*t, e.limits);
        e.pending.push_back({t->state, t->method, t->url});
        e.Hand(std::move(t));
    } else {
        e.early.push_back(std::move(t));
    }
}

HttpRequest Submit(std::string method, std::string url, std::size_t cap, const Http::Fields* fields,
                   const Http::Fields& headers = {}, std::unique_ptr<Transfer> t = nullptr) {
    auto& e = E();
    if (!t) t = std::make_unique<Transfer>();
    for (const auto& [name, value] : headers) {
        // A name or value with a line break would write a header of its own.
        auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
        if (!name.empty() && clean(name) && clean(value) && name.find(':') == std::string::npos)
            t->requestHeaders.push_back(name + ": " + value);
    }
    t->state = std::make_shared<HttpRequest::State>();
    t->method = std::move(method);
    t->url = std::move(url);
    t->cap = cap;
    HttpRequest handle(t->state);
    e.meter.Start();
    if (e.StillStarting())
        e.waiting.push_back({std::move(t), fields ? std::optional<Http::Fields>(*fields) : std::nullopt});
    else
        SetUp(e, std::move(t), fields);
    e.meter.Stop();
    return handle;
}

InFlight Record(const Transfer& t) {
    return {t.state, t.method, t.url};
}

void CancelTransfer(const HttpRequest::State* s) {
    auto& e = E();
    auto waiting = std::find_if(e.waiting.begin(), e.waiting.end(),
                                [s](auto& w) { return w.transfer->state.get() == s; });
    if (waiting != e.waiting.end()) {
        const InFlight p = Record(*waiting->transfer);
        e.waiting.erase(waiting);
        Finish(p, Failed("cancelled"));
        return;
    }
    auto early = std::find_if(e.early.begin(), e.early.end(), [s](auto& t) { return t->state.get() == s; });
    if (early != e.early.end()) {
        const InFlight p = Record(**early);
        e.early.erase(early);
        Finish(p, Failed("cancelled"));
        return;
    }
    auto it = std::find_if(e.pending.begin(), e.pending.end(), [s](auto& p) { return p.state.get() == s; });
    if (it == e.pending.end()) return;
    const InFlight p = std::move(*it);
    e.pending.erase(it);
    e.Cancel(s);
    Finish(p, Failed("cancelled"));
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return v;
    return {};
}

const HttpResponse& HttpRequest::Response() const {
    static const HttpResponse kNone{true, false, 0, "no request", {}};
    return state_ ? state_->response : kNone;
}

void HttpRequest::OnDone(std::function<void(const HttpResponse&)> fn) const {
    if (!state_ || state_->response.done) {
        if (fn) fn(Response());
        return;
    }
    state_->onDone = std::move(fn);
}

void HttpRequest::Cancel() const {
    if (state_ && !state_->response.done) CancelTransfer(state_.get());
}

HttpRequest Http::PostForm(std::string url, Fields fields, Fields headers) {
    return Submit("POST", std::move(url), E().limits.textCap, &fields, headers);
}

HttpRequest Http::PostBody(std::string url, std::string body, std::string contentType, bool gzip) {
    auto t = std::make_unique<Transfer>();
    t->postBody = std::move(body);
    t->rawBody = true;
    t->gzip = gzip;
    return Submit("POST", std::move(url), E().limits.textCap, nullptr,
                  {{"Content-Type", std::move(contentType)}}, std::move(t));
}

HttpRequest Http::GetText(std::string url) {
    return Submit("GET", std::move(url), E().limits.textCap, nullptr);
}

HttpRequest Http::GetBytes(std::string url) {
    return Submit("GET", std::move(url), E().limits.bytesCap, nullptr);
}

void Http::Poll() {
    auto& e = E();
    if (e.inPoll) return;
    // The first frame's Poll comes before its present: loading curl beside it would hold up the
    // present (the loader serialises the libraries the frame loads itself), so it waits a frame.
    if (e.background && e.polls < 2 && ++e.polls == 2) e.StartSoon();
    e.inPoll = true;
    // What the frame spends on the network is the exchange with the transfer thread; the
    // completions below are the game's own work (the trace, the callbacks).
    if (!e.waiting.empty() && !e.StillStarting()) {
        e.meter.Start();
        auto waiting = std::move(e.waiting);
        e.waiting.clear();
        for (auto& w : waiting) SetUp(e, std::move(w.transfer), w.fields ? &*w.fields : nullptr);
        e.meter.Stop();
    }
    if (!e.pending.empty()) {
        e.meter.Start();
        e.Exchange();
        e.meter.Stop();
    }
    e.meter.EndFrame();
    std::vector<Completion> done;
    auto complete = [&done](const InFlight& p, HttpResponse r) {
        auto& s = Finish(p, std::move(r));
        done.push_back({p.state, std::move(s.onDone)});
    };
    auto early = std::move(e.early);
    e.early.clear();
    for (auto& t : early) complete(Record(*t), Failed(t->earlyError));
    std::vector<std::unique_ptr<Transfer>> finished = std::move(e.taken);
    e.taken.clear();
    for (auto& t : finished) {
        // A request cancelled meanwhile has completed already, and is no longer pending.
        auto it =
            std::find_if(e.pending.begin(), e.pending.end(), [&t](auto& p) { return p.state == t->state; });
        if (it == e.pending.end()) continue;
        const InFlight p = std::move(*it);
        e.pending.erase(it);
        complete(p, std::move(t->outcome));
    }
    e.inPoll = false;
    // Callbacks run last: they may start, cancel or poll requests of their own.
    for (auto& c : done)
        if (c.onDone) c.onDone(c.state->response);
}

void Http::Prepare(bool background) {
    if (background)
        E().background = true;
    else
        E().Start();
}

int Http::Pending() {
    auto& e = E();
    return static_cast<int>(e.pending.size() + e.early.size() + e.waiting.size());
}

void Http::Shutdown() {
    auto& e = E();
    e.StopWorker();
    std::vector<InFlight> left;
    for (auto& w : e.waiting) left.push_back(Record(*w.transfer));
    e.waiting.clear();
    for (auto& t : e.early) left.push_back(Record(*t));
    e.early.clear();
    for (auto& p : e.pending) left.push_back(std::move(p));
    e.pending.clear();
    for (auto& p : left) {
        p.state->onDone = nullptr;
        Finish(p, Failed("aborted"));
    }
    if (e.globalInit) curl_global_cleanup();
    e.globalInit = false;
}

HttpWaits Http::Waits() {
    return E().meter.waits;
}

void Http::ResetWaits() {
    E().meter.waits = {};
}

void Http::SetLimits(const HttpLimits& limits) {
    E().limits = limits;
}

HttpLimits Http::Limits() {
    return E().limits;
}

}  // namespace rl
