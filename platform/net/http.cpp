#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "redline_version.h"

namespace rl {

struct HttpRequest::State {
    HttpResponse response;
    std::function<void(const HttpResponse&)> onDone;
};

namespace {

using StatePtr = std::shared_ptr<HttpRequest::State>;

// One request in flight. A request refused before it reached curl has no easy handle and carries
// its error until the next Poll completes it, so every completion happens in Poll.
struct Transfer {
    CURL* easy = nullptr;
    StatePtr state;
    std::string method;
    std::string url;
    std::string postBody;  // curl reads the form from here while the transfer runs
    std::string body;
    std::size_t cap = 0;
    bool tooLarge = false;
    std::string earlyError;
    char errbuf[CURL_ERROR_SIZE] = {};
};

struct Completion {
    StatePtr state;
    std::function<void(const HttpResponse&)> onDone;
};

struct Client {
    CURLM* multi = nullptr;
    bool globalInit = false;
    bool inPoll = false;
    HttpLimits limits;
    std::vector<std::unique_ptr<Transfer>> transfers;

    // At process exit nothing may be traced or called back any more; only release what is held.
    ~Client() {
        for (auto& t : transfers) Release(*t);
        if (multi) curl_multi_cleanup(multi);
    }

    void Release(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    bool Start() {
        if (!globalInit) {
            if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
            globalInit = true;
        }
        if (!multi) multi = curl_multi_init();
        return multi != nullptr;
    }
};

Client& E() {
    return Context::Current().Service<Client>();
}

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

void Configure(Transfer& t, const HttpLimits& l) {
    CURL* h = t.easy;
    curl_easy_setopt(h, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(h, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Redline/" REDLINE_VERSION);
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
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, t.postBody.c_str());
    }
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

HttpRequest::State& Finish(Transfer& t, HttpResponse r) {
    r.done = true;
    if (r.error.empty())
        Trace::Emit("http", {{"method", t.method}, {"url", t.url}, {"status", r.status}});
    else
        Trace::Emit("http", {{"method", t.method}, {"url", t.url}, {"error", r.error}});
    t.state->response = std::move(r);
    return *t.state;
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
    return r;
}

HttpResponse Failed(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

HttpRequest Submit(std::string method, std::string url, std::size_t cap, const Http::Fields* fields) {
    auto& e = E();
    auto t = std::make_unique<Transfer>();
    t->state = std::make_shared<HttpRequest::State>();
    t->method = std::move(method);
    t->url = std::move(url);
    t->cap = cap;
    HttpRequest handle(t->state);
    t->earlyError = CheckUrl(t->url);
    if (t->earlyError.empty() && !e.Start()) t->earlyError = "http unavailable";
    if (t->earlyError.empty() && !(t->easy = curl_easy_init())) t->earlyError = "out of memory";
    if (t->earlyError.empty()) {
        if (fields) t->postBody = EncodeForm(t->easy, *fields);
        Configure(*t, e.limits);
        if (curl_multi_add_handle(e.multi, t->easy) != CURLM_OK) {
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            t->earlyError = "http unavailable";
        }
    }
    e.transfers.push_back(std::move(t));
    return handle;
}

// Removes the transfer that `pred` picks and returns it, or nullptr.
template <class Pred>
std::unique_ptr<Transfer> Take(Pred pred) {
    auto& v = E().transfers;
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& t) { return pred(*t); });
    if (it == v.end()) return nullptr;
    auto t = std::move(*it);
    v.erase(it);
    return t;
}

void CancelTransfer(const HttpRequest::State* s) {
    auto t = Take([s](const Transfer& x) { return x.state.get() == s; });
    if (!t) return;
    E().Release(*t);
    Finish(*t, Failed("cancelled"));
}

}  // namespace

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

HttpRequest Http::PostForm(std::string url, Fields fields) {
    return Submit("POST", std::move(url), E().limits.textCap, &fields);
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
    e.inPoll = true;
    std::vector<Completion> done;
    auto complete = [&done](Transfer& t, HttpResponse r) {
        auto& s = Finish(t, std::move(r));
        done.push_back({t.state, std::move(s.onDone)});
    };
    while (auto t = Take([](const Transfer& x) { return !x.easy; })) complete(*t, Failed(t->earlyError));
    if (e.multi) {
        int running = 0;
        curl_multi_perform(e.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(e.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto t = Take([easy](const Transfer& x) { return x.easy == easy; });
            if (!t) continue;
            HttpResponse r = Outcome(*t, code);
            e.Release(*t);
            complete(*t, std::move(r));
        }
    }
    e.inPoll = false;
    // Callbacks run last: they may start, cancel or poll requests of their own.
    for (auto& c : done)
        if (c.onDone) c.onDone(c.state->response);
}

int Http::Pending() {
    return static_cast<int>(E().transfers.size());
}

void Http::Shutdown() {
    auto& e = E();
    auto transfers = std::move(e.transfers);
    e.transfers.clear();
    for (auto& t : transfers) {
        e.Release(*t);
        t->state->onDone = nullptr;
        Finish(*t, Failed("aborted"));
    }
    if (e.multi) curl_multi_cleanup(e.multi);
    e.multi = nullptr;
    if (e.globalInit) curl_global_cleanup();
    e.globalInit = false;
}

void Http::SetLimits(const HttpLimits& limits) {
    E().limits = limits;
}

HttpLimits Http::Limits() {
    return E().limits;
}

}  // namespace rl
