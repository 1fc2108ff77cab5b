/*
 * Spawns programs with stdout on a pipe and stderr discarded. Launch drains the pipe to its end,
 * timing the first line its predicate accepts, and only then reaps the child for its status and
 * peak memory. Server reads a single line, the port, and leaves the child running until the
 * destructor ends it. The other helpers supply paths, the child environment and summary figures.
 */
#include "bench/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path Temp(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("redline-bench-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> ChildEnv(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    bool driver = false;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
        // Matching at position 0 tests the prefix alone, so a driver already set in the
        // environment is kept.
        if (env.back().rfind("SDL_VIDEODRIVER=", 0) == 0) driver = true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!driver && !(display && *display)) env.emplace_back("SDL_VIDEODRIVER=offscreen");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

Run Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
           const std::function<bool(const std::string&)>& mark) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = ChildEnv(extraEnv);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    // While the parent held this write end, read would never report end of file after the child
    // exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::string pending;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        const auto now = Clock::now();
        pending.append(buf, static_cast<std::size_t>(n));
        // A chunk can end mid-line: from "ab", a newline and "cd", ab is stored and cd waits for
        // the next read. Text still without a newline at end of file is dropped.
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            run.lines.push_back(pending.substr(0, nl));
            if (run.untilLineMs < 0 && mark(run.lines.back()))
                run.untilLineMs = std::chrono::duration<double, std::milli>(now - start).count();
        }
    }
    close(out[0]);
    struct rusage ru {};
    // wait4 reports this child's own usage. The status is the raw wait value, so exit code 1
    // arrives as 256.
    wait4(pid, &run.status, 0, &ru);
    run.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.peakRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5; an odd count gives the middle value.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Load() {
    std::ifstream in("/proc/loadavg");
    // Stays -1 if the file cannot be opened.
    double one = -1;
    in >> one;
    return one;
}

Server::Server(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, cargv[0], &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        // Makes the destructor return early; kill with pid 0 would signal the whole process group.
        pid_ = 0;
        close(out[0]);
        return;
    }
    // Its first line is the port it listens on.
    std::string line;
    // Blocks until the server ends its first line or closes stdout, so a constructed Server has
    // already announced its port.
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = std::atoi(line.c_str());
}

Server::~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

}  // namespace bench
