#include "platform/sdk/services/crash_reporter.h"
#include "platform/sdk/services/analytics.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/datetime.h"
#include "platform/core/log.h"

namespace rl::sdk {
namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// What the handler reads: fixed storage, written before the handlers go in and while no signal can
// be delivered to them (the path is swapped between two buffers).
std::array<char, 4096> g_path[2];
volatile sig_atomic_t g_pathIndex = -1;
struct sigaction g_previous[32];
bool g_installed = false;
bool g_started = false;
std::array<char, 64 * 1024> g_altStack;

void WriteText(int fd, const char* s) {
    std::size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// Only async-signal-safe calls: open, write, backtrace (primed at install), close.
void OnFatalSignal(int sig, siginfo_t*, void*) {
    const int index = g_pathIndex;
    if (index >= 0) {
        int fd = open(g_path[index].data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char num[16];
            int v = sig, len = 0;
            char rev[16];
            do {
                rev[len++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v > 0 && len < 15);
            for (int i = 0; i < len; ++i) num[i] = rev[len - 1 - i];
            num[len] = '\0';
            WriteText(fd, "signal ");
            WriteText(fd, num);
            WriteText(fd, " (");
            WriteText(fd, SignalName(sig));
            WriteText(fd, ")\nbacktrace:\n");
            void* frames[64];
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, fd);
            close(fd);
        }
    }
    // Die as the process would have: the earlier handler (or the default action) takes it from here.
    sigaction(sig, &g_previous[sig], nullptr);
    raise(sig);
}

void Install() {
    if (g_installed) return;
    g_installed = true;
    void* prime[2];
    (void)backtrace(prime, 2);  // loads the unwinder now, not inside a handler
    stack_t ss{};
    ss.ss_sp = g_altStack.data();
    ss.ss_size = g_altStack.size();
    sigaltstack(&ss, nullptr);  // a stack overflow still gets its report
    for (int sig : kSignals) {
        struct sigaction sa {};
        sa.sa_sigaction = OnFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &g_previous[sig]);
    }
}

void SetPath(const fs::path& file) {
    const std::string s = file.string();
    if (s.empty() || s.size() >= g_path[0].size()) {
        g_pathIndex = -1;
        return;
    }
    const int next = g_pathIndex == 0 ? 1 : 0;
    std::memcpy(g_path[next].data(), s.c_str(), s.size() + 1);
    g_pathIndex = next;
}

std::string StampForName(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// The report the last run left: logged once, then kept under a time-stamped name.
void ReportLastCrash(const fs::path& dir) {
    const fs::path report = dir / CrashReporter::kReportName;
    std::error_code ec;
    if (!fs::is_regular_file(report, ec)) return;
    std::ifstream in(report, std::ios::binary);
    std::string first;
    std::getline(in, first);
    std::ostringstream rest;
    rest << in.rdbuf();
    in.close();
    Debug::LogError("crash reporter: the last run died on " +
                    (first.empty() ? std::string("a fatal signal") : first));
    analytics::Analytics::LogEvent("crash", {{"signal", first.empty() ? std::string("unknown") : first}});
    std::istringstream lines(rest.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) Debug::Log("crash reporter:   " + line);
    fs::path kept = dir / ("crash-report-" + StampForName(DateTime::Now()) + ".txt");
    for (int i = 1; fs::exists(kept, ec) && i < 100; ++i)
        kept = dir / ("crash-report-" + StampForName(DateTime::Now()) + "-" + std::to_string(i) + ".txt");
    fs::rename(report, kept, ec);
    if (ec)
        Debug::LogWarning("crash reporter: cannot keep the report as " + kept.string() + ": " + ec.message());
}

}  // namespace

void CrashReporter::Start(const fs::path& profileDir) {
    g_started = true;
    if (profileDir.empty()) {
        g_pathIndex = -1;
        return;
    }
    ReportLastCrash(profileDir);
    SetPath(profileDir / kReportName);
    Install();
}

bool CrashReporter::Started() {
    return g_started;
}

void CrashReporter::Reset() {
    g_started = false;
    g_pathIndex = -1;  // the handlers stay; they write nothing until the reporter starts again
}

}  // namespace rl::sdk
