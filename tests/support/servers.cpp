/*
 * Starts, watches and ends the child processes the tests need, and offers small helpers around
 * them. SpawnPiped launches the console, nginx and one-shot programs alike and hands back the read
 * end of a pipe with their output. ConsoleProcess learns its port from that pipe, NginxProcess is
 * given one and polls it with Accepts, and RunProgram reads the pipe to its end. Both classes stop
 * their child through EndProcess, which marks the pid as gone.
 */
#include "tests/support/servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the child's pid, or -1 with readEnd untouched when the pipe or the spawn fails. On
// success the caller owns readEnd and must close it. With mergeErr, stderr shares the pipe;
// otherwise it is dropped and the pipe carries stdout alone. The program is looked up in PATH when
// its name has no slash.
pid_t SpawnPiped(const std::vector<std::string>& args, int& readEnd, bool mergeErr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    if (mergeErr)
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must let go of its write end: while it is open, a reader would never see the end
    // of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    readEnd = fds[0];
    return pid;
}

// Takes the pid by reference and sets it to -1, so a second call, such as a destructor after an
// explicit Stop, does nothing.
void EndProcess(pid_t& pid, int sig) {
    if (pid <= 0) return;
    kill(pid, sig);
    // A clean end gets 10 s; then it is killed.
    const auto start = Clock::now();
    // WNOHANG gives 0 while the child still runs; another result means it has been reaped or
    // cannot be waited for.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() - start > std::chrono::seconds(10)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

}  // namespace

fs::path ToolBinary(const std::string& name) {
    return fs::path(REDLINE_BINARY_DIR) / name;
}

bool ConsoleProcess::Start(const fs::path& data, std::vector<std::string> extra) {
    std::vector<std::string> args{ToolBinary("redline-console").string(), "--data", data.string(), "--port",
                                  "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out = -1;
    pid_ = SpawnPiped(args, out, false);
    if (pid_ <= 0) return false;
    output_.clear();
    const std::string marker = "listening on http://127.0.0.1:";
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(20)) {
        const auto at = output_.find(marker);
        if (at != std::string::npos && output_.find('\n', at) != std::string::npos) {
            port_ = std::atoi(output_.c_str() + at + marker.size());
            break;
        }
        pollfd p{out, POLLIN, 0};
        // Wakes at least every 100 ms, so the 20 s limit holds even when the console prints
        // nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out, buf, sizeof buf);
        // End of output before the line came: port_ is not set here and the wait ends early.
        if (n <= 0) break;
        output_.append(buf, static_cast<std::size_t>(n));
    }
    close(out);
    return port_ > 0;
}

void ConsoleProcess::Stop(int sig) {
    EndProcess(pid_, sig);
    port_ = 0;
}

std::string ConsoleProcess::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool NginxProcess::Start(const fs::path& exportDir, int port, const fs::path& runDir, std::string& error) {
    fs::create_directories(runDir);
    // Absolute, because nginx resolves relative paths against its own prefix or configuration
    // folder, not the test's working directory.
    const std::string run = fs::absolute(runDir).string();
    {
        std::ofstream conf(runDir / "nginx.conf");
        // One process that stays in the foreground and switches no user: the same as root or not.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "error_log " << run << "/error.log;\npid " << run << "/nginx.pid;\n"
             << "events { worker_connections 1024; }\n"
             << "http {\n    access_log off;\n    sendfile on;\n    tcp_nopush on;\n"
             << "    client_body_temp_path " << run << "/body;\n    proxy_temp_path " << run << "/proxy;\n"
             << "    fastcgi_temp_path " << run << "/fastcgi;\n    uwsgi_temp_path " << run << "/uwsgi;\n"
             << "    scgi_temp_path " << run << "/scgi;\n"
             << "    include " << fs::absolute(exportDir / "nginx.conf").string() << ";\n}\n";
    }
    std::string nginx;
    // The last match wins: with both present, /usr/bin/nginx is used.
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (access(candidate, X_OK) == 0) nginx = candidate;
    if (nginx.empty()) {
        error = "nginx is not installed (./x deps installs it)";
        return false;
    }
    int out = -1;
    pid_ = SpawnPiped({nginx, "-p", run, "-c", run + "/nginx.conf", "-e", run + "/error.log"}, out, true);
    if (pid_ <= 0) {
        error = "cannot start " + nginx;
        return false;
    }
    close(out);
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(10)) {
        if (Accepts(port)) return true;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // waitpid has just reaped nginx, so its pid may be given to another process;
            // forgetting it keeps Stop from signalling that one.
            pid_ = -1;
            std::ifstream log(runDir / "error.log");
            error = "nginx ended: " + std::string(std::istreambuf_iterator<char>(log), {});
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "nginx does not answer on port " + std::to_string(port);
    return false;
}

void NginxProcess::Stop() {
    // SIGQUIT asks nginx for a graceful end, in which it finishes open requests.
    EndProcess(pid_, SIGQUIT);
}

// Output is appended to what `out` already holds. The result is -1 when the program cannot be
// started or is ended by a signal.
int RunProgram(const std::vector<std::string>& args, std::string& out) {
    int fd = -1;
    const pid_t pid = SpawnPiped(args, fd, true);
    if (pid <= 0) return -1;
    char buf[4096];
    // Reads to the end before waiting: a child that fills the pipe would block on its write and
    // never exit.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The kernel completes the connection for a listening socket, so this succeeds even before the
    // server calls accept.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

bool PinToCpu(pid_t pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // Every thread of the process: each has its own affinity, taken from the one that made it.
    bool ok = sched_setaffinity(pid, sizeof set, &set) == 0;
    std::error_code ec;
    // With ec, a task folder that cannot be opened gives an empty loop and leaves the first call's
    // result. The call stands before `&& ok`, so one thread's failure does not keep the later ones
    // from being pinned.
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ok = sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof set, &set) == 0 && ok;
    return ok;
}

}  // namespace testsupport
