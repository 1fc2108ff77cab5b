#pragma once
// The HTTP client. Requests run in the background of the frame: curl moves every transfer along on
// a thread of its own (name lookups, TLS handshakes and their certificate store included), and the
// engine calls Http::Poll once per frame, which completes the ones that finished without ever waiting
// on the network. A waiting routine watches Done(); a callback given to OnDone runs from Poll.
// Every outcome is traced as `http` {method, url, status} or {method, url, error}.
// The calls below are for the main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rl {

struct HttpResponse {
    bool done = false;
    bool ok = false;    // the transfer completed and the status is 2xx
    long status = 0;    // the HTTP status of the last reply; 0 when none arrived
    std::string error;  // why the transfer failed ("timeout", "too large", ...); empty when a reply arrived
    std::string body;   // the reply's body; empty when the transfer failed
    // The last reply's header fields in the order received, names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header field of that name (any case); empty when there is none.
    std::string Header(std::string_view name) const;
};

// A handle to one request. Copies share the request; dropping every handle does not stop it.
class HttpRequest {
public:
    HttpRequest() = default;  // an empty handle reads as done, with the error "no request"

    bool Done() const { return Response().done; }
    const HttpResponse& Response() const;
    const HttpResponse* operator->() const { return &Response(); }

    // Called once from Poll when the request completes; at once if it already has. One callback per
    // request: a later one replaces an earlier one.
    void OnDone(std::function<void(const HttpResponse&)> fn) const;
    // Stops the transfer: it completes with the error "cancelled" and its callback is not called.
    void Cancel() const;

    // What a handle shares with the transfer; only the client knows its insides.
    struct State;
    explicit HttpRequest(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};

// What a request may cost. The defaults are what the game runs with; tests shorten them.
struct HttpLimits {
    long connectMs = 10'000;          // to establish the connection
    long totalMs = 30'000;            // for the whole request, redirects included
    long lowSpeedBytesPerSec = 1024;  // a transfer slower than this ...
    long lowSpeedSeconds = 15;        // ... for this long is abandoned
    long maxRedirects = 3;
    std::size_t textCap = 1u << 20;   // bodies of PostForm and GetText
    std::size_t bytesCap = 8u << 20;  // bodies of GetBytes (pictures)
};

// How long frames waited on the network: the time of curl's calls in each frame, those of Poll and
// those of the requests made since the previous Poll. A frame in which the system preempted the
// thread during such a call is counted apart and left out of maxMs, for its wall time tells of the
// machine's load, not of the network. Frames with no request in flight cost nothing to measure.
struct HttpWaits {
    long long frames = 0;     // Polls that had a request in flight or made since the previous Poll
    long long preempted = 0;  // of those, frames preempted during a call of curl
    double maxMs = 0;         // the longest wait of a frame that was not preempted
    double totalMs = 0;
};

class Http {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // A POST of the fields as an url-encoded form; the reply is text. `headers` are sent besides the
    // client's own (a conditional request's If-None-Match, say).
    static HttpRequest PostForm(std::string url, Fields fields, Fields headers = {});
    // A POST of `body` as it is, of the given content type; with `gzip` the body is compressed on the
    // transfer thread (Content-Encoding: gzip), so that no frame pays for it. The reply is text.
    static HttpRequest PostBody(std::string url, std::string body, std::string contentType,
                                bool gzip = false);
    static HttpRequest GetText(std::string url);
    static HttpRequest GetBytes(std::string url);

    // Moves every transfer along and completes the finished ones. Never waits on the network.
    static void Poll();
    // Requests not yet completed.
    static int Pending();
    // Sets up the transfer engine (loads curl, its global state, its thread) ahead of the first
    // request, so that no frame pays for it; the first request does it otherwise. In the
    // `background` it is done on a thread of its own once the first frame is out, so that the start
    // does not wait for it either, and requests made before it is done are handed to curl at the
    // first Poll after (their frames
    // then depend on the machine's timing: a headless run, which must trace alike every time, sets
    // up in the foreground).
    static void Prepare(bool background = false);
    // Aborts everything in flight (error "aborted", no callbacks) and releases the transfer engine.
    static void Shutdown();

    // The waits of the frames so far (since the start, or since ResetWaits).
    static HttpWaits Waits();
    static void ResetWaits();

    // Apply to requests made from now on. `SetLimits({})` restores the defaults.
    static void SetLimits(const HttpLimits& limits);
    static HttpLimits Limits();
};

}  // namespace rl
