#include "platform/net/url_opener.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

extern char** environ;

namespace rl {
namespace {

// Longer links are not taken everywhere (browsers' and store clients' limits start near 2,000
// characters); a promotion link has no business being longer.
constexpr std::size_t kMaxLength = 2048;

struct Opening {
    pid_t pid;
    std::string url;
};

struct OpenerState {
    bool headless = true;
    bool programSet = false;  // headless runs open links only with a program set for them
    std::string program = "xdg-open";
    std::vector<Opening> children;
    UrlOpener::FailureHandler failed;
};

OpenerState& S() {
    return Context::Current().Service<OpenerState>();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A link as it may appear in a log line: control characters spelled out.
std::string Printable(std::string_view url) {
    std::string out = EscapeControls(url, 200);
    if (url.size() > 200) out += "...";
    return out;
}

// The characters of a link (RFC 3986): letters, digits, the unreserved - . _ ~, the delimiters
// : / ? # [ ] @ ! $ & ' ( ) * + , ; = and % of an escape.
bool IsLinkCharacter(unsigned char c) {
    static constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum(c) || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// A store package name: dot-separated words of letters, digits and underscores.
bool IsPackageName(std::string_view id) {
    if (id.empty() || id.front() == '.' || id.back() == '.') return false;
    if (id.find("..") != std::string_view::npos) return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
}

std::string MarketRefusal(CURLU* u) {
    char* host = nullptr;
    char* path = nullptr;
    char* query = nullptr;
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    curl_url_get(u, CURLUPART_PATH, &path, 0);
    curl_url_get(u, CURLUPART_QUERY, &query, 0);
    std::string err;
    std::string_view p = path ? path : "";
    if (!host || Lower(host) != "details" || (!p.empty() && p != "/")) {
        err = "store link is not an app page";
    } else {
        // This verdict stands until an id parameter is found. With "hl=en&id=a.b" the first round
        // leaves it alone and the second clears it.
        err = "store link has no app id";
        std::string_view q = query ? query : "";
        while (!q.empty()) {
            const auto amp = q.find('&');
            const auto param = q.substr(0, amp);
            if (param.substr(0, 3) == "id=")
                err = IsPackageName(param.substr(3)) ? "" : "store app id is malformed";
            // Leaving here matters: npos + 1 wraps to 0, so remove_prefix would drop nothing and
            // the loop would never end.
            if (amp == std::string_view::npos) break;
            q.remove_prefix(amp + 1);
        }
    }
    curl_free(host);
    curl_free(path);
    curl_free(query);
    return err;
}

std::string ParsedRefusal(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string err;
    char* scheme = nullptr;
    // The flag lets curl parse schemes it cannot transfer, such as market; which schemes are
    // allowed is decided by the branches below. A text without a scheme fails here.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        err = "malformed";
    } else if (const std::string s = Lower(scheme); s == "market") {
        err = MarketRefusal(u);
    } else if (s != "http" && s != "https") {
        err = "scheme not allowed";
    } else if (char* user = nullptr; curl_url_get(u, CURLUPART_USER, &user, 0) == CURLUE_OK) {
        // "https://store.example@elsewhere.example/" opens elsewhere.example.
        curl_free(user);
        err = "credentials in the link";
    }
    curl_free(scheme);
    curl_url_cleanup(u);
    return err;
}

void Failed(const std::string& url, const std::string& why) {
    Debug::LogWarning("url opener: " + Printable(url) + " was not opened: " + why);
    // A copy: the handler may set another.
    if (UrlOpener::FailureHandler handler = S().failed) handler(url, why);
}

// Why an opener that ended with this status opened nothing; empty when it did its work.
std::string ExitRefusal(const std::string& program, int status) {
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
            case 0:
                return {};
            case 3:  // xdg-open's "a required tool could not be found"
                return program + " found no program for the link";
            default:
                return program + " ended with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status)) return program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return {};
}

bool Spawn(const std::string& program, std::string url) {
    std::string arg0 = program;
    char* argv[] = {arg0.data(), url.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The opener starts with no signal blocked and SIGPIPE back to its default, whatever the game set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Failed(url, "could not start " + program + ": " + std::strerror(rc));
        return false;
    }
    S().children.push_back({pid, std::move(url)});
    return true;
}

}  // namespace

std::string UrlOpener::Refusal(std::string_view url) {
    if (url.empty()) return "empty";
    if (url.size() > kMaxLength) return "too long";
    // A NUL is caught here too, so the c_str() given to curl later covers the whole link. The
    // unsigned type keeps bytes from 0x80 up from comparing as negative.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "control characters";
    // Blanks, quotes, backticks, pipes, redirections, braces, backslashes and bytes outside ASCII
    // have no place in a link (they are written percent-encoded), so none of them reaches the
    // opener, which on the desktop is itself a shell script.
    for (unsigned char c : url)
        if (!IsLinkCharacter(c)) return "characters a link does not hold (write them percent-encoded)";
    // Two hex digits must follow each percent sign. In "a%4" the sign is at 1 and 1 + 2 reaches
    // the size 3, so it is refused before reading past the end; "a%41" passes.
    for (std::size_t at = url.find('%'); at != std::string_view::npos; at = url.find('%', at + 1))
        if (at + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[at + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(url[at + 2])))
            return "malformed percent-encoding";
    return ParsedRefusal(std::string(url));
}

bool UrlOpener::Open(std::string_view url) {
    Reap();
    if (const std::string why = Refusal(url); !why.empty()) {
        Debug::Log("url opener: refused (" + why + "): " + Printable(url));
        return false;
    }
    Trace::Emit("url", {{"url", url}});
    if (S().headless && !S().programSet) return true;
    return Spawn(S().program, std::string(url));
}

void UrlOpener::SetHeadless(bool headless) {
    S().headless = headless;
}

bool UrlOpener::Headless() {
    return S().headless;
}

void UrlOpener::SetProgram(std::string program, bool evenHeadless) {
    S().program = std::move(program);
    S().programSet = evenHeadless;
}

void UrlOpener::SetFailureHandler(FailureHandler handler) {
    S().failed = std::move(handler);
}

int UrlOpener::Pending() {
    return static_cast<int>(S().children.size());
}

int UrlOpener::Reap() {
    auto& c = S().children;
    std::vector<std::pair<std::string, std::string>> failed;  // link, why
    const std::string program = S().program;
    c.erase(std::remove_if(c.begin(), c.end(),
                           [&](Opening& o) {
                               int status = 0;
                               const pid_t r = waitpid(o.pid, &status, WNOHANG);
                               if (r == o.pid)
                                   if (std::string why = ExitRefusal(program, status); !why.empty())
                                       failed.emplace_back(std::move(o.url), std::move(why));
                               return r == o.pid || (r < 0 && errno == ECHILD);
                           }),
            c.end());
    // Told once the list is settled: a handler may open another link.
    for (const auto& [url, why] : failed) Failed(url, why);
    return static_cast<int>(c.size());
}

}  // namespace rl
