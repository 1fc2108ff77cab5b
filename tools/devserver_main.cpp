// redline-devserver: the config and picture server for development and the end-to-end tests.
// It listens on 127.0.0.1 only and prints the port it listens on as its first line on stdout.
//
//   POST <config-path>      DIR/config.txt when the form field "appid" matches --appid (any, when not given),
//                           404 otherwise
//   GET /NAME               DIR/images/NAME, the name matched exactly (404 otherwise; names holding "/",
//                           ".." or "%" are refused)
//   GET /redirect/N/NAME    N redirects in a row (N >= 1), then /NAME
//   POST /events            the game's analytics events (JSON lines), each kept once by its id in
//                           DIR/events.db, or in ClickHouse with --events clickhouse=http://HOST:PORT/DB;
//                           GET /dashboards charts them (tools/events/dashboards.h)
//
// Fault options turn it into a misbehaving server: --status, --delay, --drop, --garbage, --endless,
// --redirect, --redirect-loop, --drip, --html, --huge, --picture; --tls serves HTTPS with a throwaway
// self-signed certificate that no client should trust.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tools/events/dashboards.h"
#include "tools/events/event_store.h"
#include "tools/serve/ServeFiles.h"

namespace {

namespace serve = rl::serve;

namespace fs = std::filesystem;

struct Options {
    std::string root;
    int port = 8080;
    std::string configPath = serve::kConfigPath;
    std::string appid;
    bool anyAppid = true;
    int status = 0;
    double delay = 0;
    bool drop = false;
    int garbage = 0;
    bool endless = false;
    std::string redirect;
    bool redirectLoop = false;
    int drip = 0;         // bytes a second of every reply's body
    bool html = false;    // every reply a web page with status 200
    long long huge = 0;   // every reply this many bytes, sent without a length
    std::string picture;  // "text", "giant", "giant-jpeg": what every picture GET answers
    bool tls = false;
    std::string events;  // where POST /events keeps the events; empty: DIR/events.db
};

void Log(const std::string& line) {
    std::fprintf(stderr, "devserver: %s\n", line.c_str());
}

void AnnouncePort(int port) {
    std::printf("%d\n", port);
    std::fflush(stdout);
}

void Delay(const Options& o) {
    if (o.delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(o.delay));
}

// ---- the modes that cpp-httplib cannot play: no reply at all, or bytes that are no HTTP reply ----

// Reads the request (headers and a Content-Length body) so that closing the socket afterwards is
// an orderly end of the connection rather than a reset.
void ReadRequest(int fd) {
    std::string data;
    char buf[4096];
    std::size_t want = std::string::npos;
    while (data.size() < (1u << 20)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<std::size_t>(n));
        if (want == std::string::npos) {
            const auto end = data.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            std::size_t length = 0;
            std::istringstream headers(data.substr(0, end));
            for (std::string line; std::getline(headers, line);) {
                for (auto& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (line.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
            }
            want = end + 4 + length;
        }
        if (data.size() >= want) return;
    }
}

void ServeRaw(int fd, const Options& o) {
    ReadRequest(fd);
    Delay(o);
    if (o.garbage > 0) {
        std::mt19937 rng(std::random_device{}());
        std::string junk(static_cast<std::size_t>(o.garbage), '\0');
        for (auto& c : junk) c = static_cast<char>(rng() & 0xff);
        for (std::size_t sent = 0; sent < junk.size();) {
            const ssize_t n = send(fd, junk.data() + sent, junk.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        Log("sent " + std::to_string(o.garbage) + " random bytes");
    } else {
        Log("dropped a connection");
    }
    close(fd);
}

int RunRaw(const Options& o) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(o.port));
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        Log(std::string("cannot listen: ") + std::strerror(errno));
        return 1;
    }
    AnnouncePort(ntohs(addr.sin_port));
    for (;;) {
        const int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            Log(std::string("accept failed: ") + std::strerror(errno));
            return 1;
        }
        std::thread(ServeRaw, c, std::cref(o)).detach();
    }
}

// ---- the HTTP server ----

// A certificate made up at start: HTTPS works, and a client that verifies certificates refuses it.
std::unique_ptr<httplib::Server> MakeTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return nullptr;
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

// ---- made-up pictures ----

void Put32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

void PngChunk(std::string& out, const std::string& type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    Put32(out, Crc32(body));
}

// A well-formed PNG header for a picture of w x h RGBA pixels, and a few bytes of image data.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, w);
    Put32(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10));
    return out;
}

// A baseline JPEG's markers up to its frame header, for a picture of w x h pixels.
std::string JpegHeader(std::uint16_t w, std::uint16_t h) {
    std::string out = "\xff\xd8";
    out += std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    out += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');
    out += std::string("\xff\xc0\x00\x0b\x08", 5);
    out += static_cast<char>(h >> 8);
    out += static_cast<char>(h & 0xff);
    out += static_cast<char>(w >> 8);
    out += static_cast<char>(w & 0xff);
    out += std::string("\x01\x01\x11\x00", 4);
    return out;
}

// What --picture answers in place of every picture.
std::string MadeUpPicture(const std::string& kind) {
    if (kind == "giant") return PngHeader(60000, 60000) + std::string(64, '\0');
    if (kind == "giant-jpeg") return JpegHeader(60000, 60000) + "\xff\xd9";
    return "<!DOCTYPE html><html><head><title>Sign in</title></head><body>Sign in to the "
           "hotspot</body></html>\n";
}

// A picture by its name exactly as sent (see serve::ServePicture), or what --picture makes up.
void ServeImage(const Options& o, const std::string& name, httplib::Response& res) {
    if (!o.picture.empty()) {
        // The type says picture whatever the bytes are, as a broken or hostile server's would.
        res.set_content(MadeUpPicture(o.picture), "image/png");
        return;
    }
    serve::ServePicture(fs::path(o.root) / "images", name, res);
}

void ServeConfig(const Options& o, const httplib::Request& req, httplib::Response& res) {
    std::string body;
    const bool known = o.anyAppid || serve::AppIdOf(req) == o.appid;
    if (!known || !serve::ReadFile(fs::path(o.root) / "config.txt", body)) return serve::NotFound(res);
    res.set_content(body, "text/plain");
}

// Fault options apply to every request before any route sees it.
httplib::Server::HandlerResponse Faults(const Options& o, const httplib::Request& req,
                                        httplib::Response& res) {
    Delay(o);
    if (o.huge > 0) {
        // As fast as the client reads, with no length announced: only counting the bytes stops it.
        const long long total = o.huge;
        res.set_chunked_content_provider("image/png", [total](std::size_t offset, httplib::DataSink& sink) {
            static const std::string head = PngHeader(4096, 4096);
            if (offset >= static_cast<std::size_t>(total)) {
                sink.done();
                return true;
            }
            std::string block = offset == 0 ? head : std::string();
            block.resize(std::min<std::size_t>(64 * 1024, static_cast<std::size_t>(total) - offset), '\0');
            return sink.write(block.data(), block.size());
        });
    } else if (o.html) {
        res.set_content(MadeUpPicture("text"), "text/html");
    } else if (o.redirectLoop) {
        // Back to where the request went: a loop that only a redirect limit ends.
        res.set_redirect(req.path, 302);
    } else if (o.endless) {
        // A trickle well below any sensible low-speed limit, for as long as the client listens.
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write("0123456789abcdef", 16);
        });
    } else if (!o.redirect.empty()) {
        res.set_redirect(o.redirect, 302);
    } else if (o.status == 0) {
        return httplib::Server::HandlerResponse::Unhandled;
    } else {
        res.set_content("status " + std::to_string(o.status) + "\n", "text/plain");
    }
    if (o.status != 0) res.status = o.status;
    return httplib::Server::HandlerResponse::Handled;
}

// --drip: the body the route made, a few bytes at a time at the given rate.
void Drip(const Options& o, httplib::Response& res) {
    if (o.drip <= 0 || res.body.empty()) return;
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    const std::size_t piece = static_cast<std::size_t>(std::max(1, o.drip / 10));
    res.set_content_provider(body->size(), type.empty() ? "text/plain" : type.c_str(),
                             [body, piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                 return sink.write(body->data() + offset, std::min(piece, length));
                             });
}

int RunHttp(const Options& o) {
    auto server = o.tls ? MakeTlsServer() : std::make_unique<httplib::Server>();
    if (!server || !server->is_valid()) {
        Log("cannot set up the server");
        return 1;
    }
    auto& s = *server;
    std::unique_ptr<rl::events::EventStore> events;
    try {
        events = rl::events::OpenEvents(o.events, (fs::path(o.root) / "events.db").string());
    } catch (const std::exception& e) {
        Log(std::string("cannot keep events: ") + e.what());
        return 1;
    }
    // A device's batch is at most 500 events; a load test's may be larger.
    s.set_payload_max_length(64u << 20);
    rl::events::MountEvents(s, *events);
    // Delayed and endless replies each hold a worker; keep enough for the tests' parallel requests.
    s.new_task_queue = [] { return new httplib::ThreadPool(64); };
    s.set_pre_routing_handler([&o](const auto& req, auto& res) { return Faults(o, req, res); });
    s.set_post_routing_handler([&o](const auto&, auto& res) { Drip(o, res); });
    s.Post(o.configPath, [&o](const auto& req, auto& res) { ServeConfig(o, req, res); });
    s.Get(R"(/redirect/(\d+)/([^/]+))", [&o](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        const std::string raw = serve::RawPath(req);
        const std::string name = raw.substr(raw.rfind('/') + 1);
        if (n <= 0) return ServeImage(o, name, res);
        res.set_redirect(n == 1 ? "/" + name : "/redirect/" + std::to_string(n - 1) + "/" + name, 302);
    });
    // Every other GET is a picture: the raw path decides, so an encoded "/" or ".." cannot slip by.
    s.Get(R"(/.*)", [&o](const httplib::Request& req, httplib::Response& res) {
        ServeImage(o, serve::RawPath(req).substr(1), res);
    });
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        Log(req.method + " " + req.path + " -> " + std::to_string(res.status));
    });
    const int port =
        o.port == 0 ? s.bind_to_any_port("127.0.0.1") : (s.bind_to_port("127.0.0.1", o.port) ? o.port : -1);
    if (port <= 0) {
        Log("cannot listen on port " + std::to_string(o.port));
        return 1;
    }
    AnnouncePort(port);
    return s.listen_after_bind() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Redline's development config and picture server (127.0.0.1 only)"};
    app.add_option("--root", o.root, "folder with config.txt and images/")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--port", o.port, "port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--config-path", o.configPath, "path that answers the config POST")->capture_default_str();
    auto* appid =
        app.add_option("--appid", o.appid, "app id the config POST must carry (any, when not given)");
    app.add_option("--status", o.status, "every reply has this status")->check(CLI::Range(100, 599));
    app.add_option("--delay", o.delay, "seconds to wait before every reply")->check(CLI::NonNegativeNumber);
    auto* drop = app.add_flag("--drop", o.drop, "close every connection without a reply");
    auto* garbage = app.add_option("--garbage", o.garbage, "answer with this many random bytes")
                        ->check(CLI::Range(1, 1 << 24));
    app.add_flag("--endless", o.endless, "a 200 reply whose body never ends")
        ->excludes(drop)
        ->excludes(garbage);
    auto* redirect = app.add_option("--redirect", o.redirect, "every reply is a redirect to this URL");
    app.add_flag("--redirect-loop", o.redirectLoop, "every reply is a redirect back to its own path")
        ->excludes(redirect);
    app.add_option("--drip", o.drip, "send every reply's body at this many bytes a second")
        ->check(CLI::Range(1, 1 << 20));
    app.add_flag("--html", o.html, "every reply is a web page with status 200 (a captive portal)");
    app.add_option("--huge", o.huge,
                   "every reply is this many bytes (a picture's header, then zeros), no length sent")
        ->check(CLI::Range(1LL, 1LL << 40));
    app.add_option("--picture", o.picture,
                   "every picture is this instead: text (a web page), giant (a PNG header of 60000x60000 "
                   "pixels), giant-jpeg (the same as a JPEG)")
        ->check(CLI::IsMember({"text", "giant", "giant-jpeg"}));
    app.add_flag("--tls", o.tls, "serve HTTPS with a throwaway self-signed certificate");
    app.add_option(
        "--events", o.events,
        "where POST /events keeps the events: clickhouse=http://HOST:PORT/DB (default: DIR/events.db)");
    drop->excludes(garbage);
    CLI11_PARSE(app, argc, argv);
    o.anyAppid = appid->count() == 0;
    // A client that hangs up mid-reply must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    return (o.drop || o.garbage > 0) ? RunRaw(o) : RunHttp(o);
}
