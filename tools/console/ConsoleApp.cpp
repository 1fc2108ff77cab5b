#include "tools/console/ConsoleApp.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "tools/serve/ServeFiles.h"

namespace rl::console {

namespace fs = std::filesystem;

ConsoleApp::ConsoleApp(ConsoleSettings settings)
    : settings_(std::move(settings)), db_(settings_.data / "console.db"), versions_(db_) {
    http_.set_payload_max_length(kMaxBody);
    // Keep-alive connections each hold a worker for as long as they stay open.
    http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    http_.set_keep_alive_max_count(1000);
    // SO_REUSEADDR alone: a second server must not share the port (the library's default would
    // let it, with SO_REUSEPORT).
    http_.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The library writes an answer's head and body apart; without this the body waits for the
        // client's delayed acknowledgement (40 ms). Accepted connections inherit it.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        listenFd_ = sock;
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string why = "internal error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        Fail(res, 500, why);
    });
}

void ConsoleApp::RegisterAll() {
    RegisterConfigApi(*this);
    RegisterPage(*this);
    RegisterEvents(*this);
    RegisterGameRoutes(*this);
}

rl::events::EventStore& ConsoleApp::events() {
    // A connection of its own: the players' traffic does not wait behind the maker's clicks.
    if (!events_)
        events_ = rl::events::OpenEvents(settings_.events, (settings_.data / "console.db").string());
    return *events_;
}

int ConsoleApp::Bind(const std::string& host, int port) {
    const int bound = port == 0 ? http_.bind_to_any_port(host) : (http_.bind_to_port(host, port) ? port : -1);
    // The library listens with a backlog of 5, which a burst of connections overflows (their
    // requests then fail); listening again only raises it.
    if (bound > 0 && listenFd_ >= 0) ::listen(listenFd_, SOMAXCONN);
    return bound;
}

bool ConsoleApp::Authorized(const httplib::Request& req, httplib::Response& res) const {
    const std::string header = req.get_header_value("Authorization");
    static constexpr std::string_view kScheme = "Bearer ";
    const std::string_view given =
        header.size() > kScheme.size() && header.compare(0, kScheme.size(), kScheme) == 0
            ? std::string_view(header).substr(kScheme.size())
            : std::string_view();
    const std::string& token = settings_.token;
    // Compared in constant time, so the answer's timing tells nothing of the token.
    if (!token.empty() && given.size() == token.size() &&
        CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0)
        return true;
    res.set_header("WWW-Authenticate", "Bearer");
    Fail(res, 401, header.empty() ? "this call needs the header Authorization: Bearer TOKEN" : "wrong token");
    return false;
}

std::optional<std::string> ConsoleApp::AppIdOf(const httplib::Request& req, const nlohmann::json* body,
                                               httplib::Response& res) const {
    std::string appid = settings_.defaultAppId;
    if (req.has_param("appid")) {
        appid = req.get_param_value("appid");
    } else if (body && body->contains("appid")) {
        if (!(*body)["appid"].is_string()) {
            Fail(res, 400, "appid takes a text");
            return std::nullopt;
        }
        appid = (*body)["appid"].get<std::string>();
    }
    if (!IsAppId(appid)) {
        Fail(res, 400, "an appid is 1 to 64 letters, digits, \".\", \"_\" or \"-\"");
        return std::nullopt;
    }
    return appid;
}

std::optional<nlohmann::json> ConsoleApp::JsonBody(const httplib::Request& req, httplib::Response& res) {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Fail(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return j;
}

void ConsoleApp::Reply(httplib::Response& res, const nlohmann::ordered_json& j, int status) {
    res.status = status;
    // Texts that are not UTF-8 (the format fixes no character set) are shown with U+FFFD.
    res.set_content(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
    res.set_header("Cache-Control", "no-store");
}

void ConsoleApp::Fail(httplib::Response& res, int status, const std::string& message) {
    Reply(res, nlohmann::ordered_json{{"error", message}}, status);
}

std::string LoadOrMakeToken(const fs::path& file, bool& made) {
    made = false;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::string token;
        if (!serve::ReadFile(file, token))
            throw std::runtime_error("cannot read the token file " + file.string());
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' '))
            token.pop_back();
        if (token.size() < 16)
            throw std::runtime_error("the token in " + file.string() + " is shorter than 16 characters");
        return token;
    }
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a token");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 0xf];
    }
    // Made with its final mode, never readable by others, and never over an existing file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot make the token file " + file.string() + ": " + std::strerror(errno));
    const std::string line = token + "\n";
    const bool ok =
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write the token file " + file.string());
    made = true;
    return token;
}

}  // namespace rl::console
