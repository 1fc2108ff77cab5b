/*
 * Runs the dev server binary as a child process, learns its port from the first line it prints,
 * and kills and reaps it on destruction. Url needs a successful Start before it, because the port
 * is 0 until then. ClosedPort is independent of the process.
 */
#include "tests/support/dev_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace testsupport {

DevServer::~DevServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool DevServer::Start(const std::filesystem::path& root, std::vector<std::string> extra) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> args = {REDLINE_BINARY_DIR "/redline-devserver", "--root", root.string(),
                                     "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    // These are pointers into the strings of args, so args must be complete by now and outlive the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // While the parent held its own write end, read could not report end of file if the child
    // exits early.
    close(out[1]);
    std::string line;
    const auto start = Clock::now();
    while (rc == 0 && line.find('\n') == std::string::npos &&
           Clock::now() - start < std::chrono::seconds(10)) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (rc != 0) pid_ = -1;
    // Without a whole line the port is 0, so a number cut short is not taken for a port.
    port_ = line.find('\n') == std::string::npos ? 0 : std::atoi(line.c_str());
    return port_ > 0;
}

std::string DevServer::Url(const std::string& path, const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is 0 here, so the kernel picks a free one and getsockname reads it back.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace testsupport
