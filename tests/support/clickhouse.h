#pragma once
// Debian's clickhouse-server run by a test or a benchmark: in a folder of its own, on free loopback
// ports, ended (SIGKILL) when the object goes.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

class ClickHouse {
public:
    static constexpr const char* kBinary = "/usr/sbin/clickhouse-server";
    static bool Installed();

    ClickHouse() = default;
    ClickHouse(const ClickHouse&) = delete;
    ClickHouse& operator=(const ClickHouse&) = delete;
    ~ClickHouse();

    // Starts the server with its data in `dir`; false (and why) if it does not answer within 30 s.
    bool Start(const std::filesystem::path& dir, std::string& why);
    int httpPort() const { return http_; }
    // http://127.0.0.1:PORT/DB
    std::string Url(const std::string& db) const;
    // Runs a query; its reply's body, or nothing when it failed.
    std::string Query(const std::string& sql) const;

private:
    pid_t pid_ = -1;
    int http_ = 0;
};

}  // namespace testsupport
