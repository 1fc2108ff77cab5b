// The maker's console against nginx serving the console's export, side by side in one run: the
// game's configuration request answered 200 with the text, and 304 to a request that names the
// current ETag. Both servers run pinned to one processor (nginx as one process), the load comes from
// other processors over keep-alive loopback connections, each a client that sends its next request
// when the answer is in (and connects again when a server ends the connection, as both do after
// 1000 requests). The two servers take turns in blocks of 0.25 s, so the machine's load falls
// on both alike. Counters: requests a second and the 99th percentile latency (µs) of each server and
// kind, and the console's share of nginx's rate.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dev_server.h"
#include "tests/support/servers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kConnections = 8;
constexpr double kBlockSeconds = 0.25;
constexpr int kRounds = 8;

// One keep-alive connection that sends a fixed request and reads whole answers.
class Connection {
public:
    explicit Connection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Connection() { close(fd_); }
    // The header lines of the last answer.
    const std::string& head() const { return head_; }
    // One request and its answer; the status, or 0 when the connection failed.
    int Exchange(const std::string& request) {
        if (!ok_ ||
            send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return 0;
        for (;;) {
            const auto end = buf_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const int status = std::atoi(buf_.c_str() + 9);
                std::size_t length = 0;
                const auto cl = Find(buf_, "content-length:", end);
                if (cl != std::string::npos) length = std::strtoul(buf_.c_str() + cl + 15, nullptr, 10);
                if (status == 304 || status == 204) length = 0;
                if (buf_.size() >= end + 4 + length) {
                    head_ = buf_.substr(0, end);
                    buf_.erase(0, end + 4 + length);
                    return status;
                }
            }
            char chunk[16384];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return ok_ = false, 0;
            buf_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    static std::size_t Find(const std::string& s, const char* lowerKey, std::size_t limit) {
        const std::size_t k = std::strlen(lowerKey);
        for (std::size_t i = 0; i + k <= limit; ++i)
            if (strncasecmp(s.c_str() + i, lowerKey, k) == 0) return i;
        return std::string::npos;
    }
    int fd_ = -1;
    bool ok_ = false;
    std::string buf_, head_;
};

struct Tally {
    long long requests = 0, failures = 0;
    double seconds = 0;
    std::vector<float> latenciesUs;
};

// kConnections clients for `seconds` against `port`.
void Load(int port, const std::string& request, int expect, double seconds, Tally& tally) {
    std::vector<std::thread> clients;
    std::vector<Tally> each(kConnections);
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < kConnections; ++i)
        clients.emplace_back([&, i] {
            auto c = std::make_unique<Connection>(port);
            Tally& t = each[i];
            t.latenciesUs.reserve(200000);
            while (Clock::now() < until) {
                const auto start = Clock::now();
                int status = c->Exchange(request);
                if (status == 0) {
                    // The server ends a connection after so many requests (both after 1000): a
                    // client connects again, and that is part of the request's time.
                    c = std::make_unique<Connection>(port);
                    status = c->Exchange(request);
                }
                if (status != expect) {
                    ++t.failures;
                    if (status == 0) return;
                    continue;
                }
                t.latenciesUs.push_back(
                    std::chrono::duration<float, std::micro>(Clock::now() - start).count());
                ++t.requests;
            }
        });
    for (auto& c : clients) c.join();
    tally.seconds += seconds;
    for (auto& t : each) {
        tally.requests += t.requests;
        tally.failures += t.failures;
        tally.latenciesUs.insert(tally.latenciesUs.end(), t.latenciesUs.begin(), t.latenciesUs.end());
    }
}

double P99(std::vector<float>& v) {
    if (v.empty()) return 0;
    const auto at = v.begin() + static_cast<long>(static_cast<double>(v.size() - 1) * 0.99);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

std::string ConfigRequest(int port, const std::string& etag) {
    const std::string body = "appid=redline";
    std::string r =
        "POST /config HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUser-Agent: Redline/bench\r\nAccept: */*\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    if (!etag.empty()) r += "If-None-Match: " + etag + "\r\n";
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void BM_ConsoleVsNginx(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("redline-bench-console-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/images");
    testsupport::ConsoleProcess console;
    if (!console.Start(dir / "data")) return state.SkipWithError("the console does not start");
    // The current ETag, from the console's own answer.
    std::string etag;
    {
        Connection c(console.port());
        if (c.Exchange(ConfigRequest(console.port(), "")) != 200)
            return state.SkipWithError("the console does not answer");
        const auto at = c.head().find("ETag: ");
        if (at == std::string::npos) return state.SkipWithError("the console sent no ETag");
        etag = c.head().substr(at + 6, c.head().find('\r', at) - at - 6);
    }
    const int nginxPort = testsupport::ClosedPort();
    std::string report;
    if (testsupport::RunProgram(
            {testsupport::ToolBinary("redline-console").string(), "--data", (dir / "data").string(), "export",
             (dir / "export").string(), "--listen", "127.0.0.1:" + std::to_string(nginxPort)},
            report) != 0)
        return state.SkipWithError(("export failed: " + report).c_str());
    testsupport::NginxProcess nginx;
    std::string error;
    if (!nginx.Start(dir / "export", nginxPort, dir / "nginx", error))
        return state.SkipWithError(error.c_str());

    // Both servers on the last processor; the clients everywhere else.
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    const int serverCpu = std::max(0, cpus - 1);
    testsupport::PinToCpu(console.pid(), serverCpu);
    testsupport::PinToCpu(nginx.pid(), serverCpu);
    cpu_set_t rest;
    CPU_ZERO(&rest);
    for (int c = 0; c < std::max(1, cpus - 1); ++c) CPU_SET(c, &rest);
    sched_setaffinity(0, sizeof rest, &rest);

    struct Side {
        int port;
        Tally ok, notModified;
    } sides[2] = {{console.port(), {}, {}}, {nginxPort, {}, {}}};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (auto& s : sides) {
                Load(s.port, ConfigRequest(s.port, ""), 200, kBlockSeconds, s.ok);
                Load(s.port, ConfigRequest(s.port, etag), 304, kBlockSeconds, s.notModified);
            }
    }
    auto rps = [](const Tally& t) { return t.seconds > 0 ? static_cast<double>(t.requests) / t.seconds : 0; };
    state.counters["console_rps"] = rps(sides[0].ok);
    state.counters["nginx_rps"] = rps(sides[1].ok);
    state.counters["console_304_rps"] = rps(sides[0].notModified);
    state.counters["nginx_304_rps"] = rps(sides[1].notModified);
    state.counters["ratio"] = rps(sides[1].ok) > 0 ? rps(sides[0].ok) / rps(sides[1].ok) : 0;
    state.counters["ratio_304"] =
        rps(sides[1].notModified) > 0 ? rps(sides[0].notModified) / rps(sides[1].notModified) : 0;
    state.counters["console_p99_us"] = P99(sides[0].ok.latenciesUs);
    state.counters["nginx_p99_us"] = P99(sides[1].ok.latenciesUs);
    state.counters["console_304_p99_us"] = P99(sides[0].notModified.latenciesUs);
    state.counters["nginx_304_p99_us"] = P99(sides[1].notModified.latenciesUs);
    state.counters["failures"] =
        static_cast<double>(sides[0].ok.failures + sides[1].ok.failures + sides[0].notModified.failures +
                            sides[1].notModified.failures);
    nginx.Stop();
    console.Stop();
    fs::remove_all(dir);
}
BENCHMARK(BM_ConsoleVsNginx)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
