// redline-devserver: the config and picture server for development and the end-to-end tests.
// It listens on 127.0.0.1 only and prints the port it listens on as its first line on stdout.
//
//   POST <config-path>      DIR/config.txt when the form field "appid" matches --appid (any, when not given),
//                           404 otherwise
//   GET /NAME               DIR/images/NAME, the name matched exactly (404 otherwise; names holding "/",
//                           ".." or "%" are refused)
//   GET /redirect/N/NAME    N redirects in a row (N >= 1), then /NAME
//
// Fault options turn it into a misbehaving server: --status, --delay, --drop, --garbage, --endless,
// --redirect; --tls serves HTTPS with a throwaway self-signed certificate that no client should trust.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string root;
    int port = 8080;
    std::string configPath = "/config";
    std::string appid;
    bool anyAppid = true;
    int status = 0;
    double delay = 0;
    bool drop = false;
    int garbage = 0;
    bool endless = false;
    std::string redirect;
    bool tls = false;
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

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::string ContentType(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".txt") return "text/plain";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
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

// The request's path as it came over the wire, before any percent-decoding, without its query.
std::string RawPath(const httplib::Request& req) {
    const std::string& t = req.target.empty() ? req.path : req.target;
    return t.substr(0, t.find('?'));
}

// A picture by its name exactly as sent: only a plain file name that one of DIR/images' files has,
// byte for byte. Names holding "/", ".." or "%" never reach the disk.
void ServeImage(const Options& o, const std::string& name, httplib::Response& res) {
    auto notFound = [&res] {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
    };
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('%') != std::string::npos || name.front() == '.')
        return notFound();
    const fs::path dir = fs::path(o.root) / "images";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string() != name) continue;
        std::string body;
        if (!entry.is_regular_file(ec) || !ReadFile(entry.path(), body)) break;
        res.set_content(body, ContentType(entry.path()).c_str());
        return;
    }
    notFound();
}

std::string FormValue(const httplib::Request& req, const std::string& key) {
    if (req.has_param(key)) return req.get_param_value(key);
    if (req.has_file(key)) return req.get_file_value(key).content;
    return {};
}

void ServeConfig(const Options& o, const httplib::Request& req, httplib::Response& res) {
    std::string body;
    const bool known = o.anyAppid || FormValue(req, "appid") == o.appid;
    if (!known || !ReadFile(fs::path(o.root) / "config.txt", body)) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    res.set_content(body, "text/plain");
}

// Fault options apply to every request before any route sees it.
httplib::Server::HandlerResponse Faults(const Options& o, const httplib::Request&, httplib::Response& res) {
    Delay(o);
    if (o.endless) {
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

int RunHttp(const Options& o) {
    auto server = o.tls ? MakeTlsServer() : std::make_unique<httplib::Server>();
    if (!server || !server->is_valid()) {
        Log("cannot set up the server");
        return 1;
    }
    auto& s = *server;
    // Delayed and endless replies each hold a worker; keep enough for the tests' parallel requests.
    s.new_task_queue = [] { return new httplib::ThreadPool(64); };
    s.set_pre_routing_handler([&o](const auto& req, auto& res) { return Faults(o, req, res); });
    s.Post(o.configPath, [&o](const auto& req, auto& res) { ServeConfig(o, req, res); });
    s.Get(R"(/redirect/(\d+)/([^/]+))", [&o](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        const std::string raw = RawPath(req);
        const std::string name = raw.substr(raw.rfind('/') + 1);
        if (n <= 0) return ServeImage(o, name, res);
        res.set_redirect(n == 1 ? "/" + name : "/redirect/" + std::to_string(n - 1) + "/" + name, 302);
    });
    // Every other GET is a picture: the raw path decides, so an encoded "/" or ".." cannot slip by.
    s.Get(R"(/.*)", [&o](const httplib::Request& req, httplib::Response& res) {
        ServeImage(o, RawPath(req).substr(1), res);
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
    app.add_option("--redirect", o.redirect, "every reply is a redirect to this URL");
    app.add_flag("--tls", o.tls, "serve HTTPS with a throwaway self-signed certificate");
    drop->excludes(garbage);
    CLI11_PARSE(app, argc, argv);
    o.anyAppid = appid->count() == 0;
    // A client that hangs up mid-reply must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    return (o.drop || o.garbage > 0) ? RunRaw(o) : RunHttp(o);
}
