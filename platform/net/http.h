#pragma once
// The HTTP client. Requests run in the background of the frame: the engine calls Http::Poll once per
// frame, which moves every transfer along without ever waiting on the network, and completes the ones
// that finished. A waiting routine watches Done(); a callback given to OnDone runs from Poll.
// Every outcome is traced as `http` {method, url, status} or {method, url, error}.
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rl {

struct HttpResponse {
    bool done = false;
    bool ok = false;    // the transfer completed and the status is 2xx
    long status = 0;    // the HTTP status of the last reply; 0 when none arrived
    std::string error;  // why the transfer failed ("timeout", "too large", ...); empty when a reply arrived
    std::string body;   // the reply's body; empty when the transfer failed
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

class Http {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // A POST of the fields as an url-encoded form; the reply is text.
    static HttpRequest PostForm(std::string url, Fields fields);
    static HttpRequest GetText(std::string url);
    static HttpRequest GetBytes(std::string url);

    // Moves every transfer along and completes the finished ones. Never waits on the network.
    static void Poll();
    // Requests not yet completed.
    static int Pending();
    // Aborts everything in flight (error "aborted", no callbacks) and releases the transfer engine.
    static void Shutdown();

    // Apply to requests made from now on. `SetLimits({})` restores the defaults.
    static void SetLimits(const HttpLimits& limits);
    static HttpLimits Limits();
};

}  // namespace rl
