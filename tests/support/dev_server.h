#pragma once
// redline-devserver run by the tests on a free loopback port, and a port that nothing listens on.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One redline-devserver process, ended (SIGKILL) when the object goes.
class DevServer {
public:
    DevServer() = default;
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;
    ~DevServer();

    // Starts the server on DIR and reads the port from its first line; false if it does not come up
    // within 10 s.
    bool Start(const std::filesystem::path& root, std::vector<std::string> extra = {});
    int port() const { return port_; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A loopback port that nothing listens on (bound, never listened on, then let go).
int ClosedPort();

}  // namespace testsupport
