/*
 * Runs one ClickHouse server as a child process and talks to it over HTTP on loopback. Start
 * writes two XML files into the caller's folder, spawns the binary with its output going to a log
 * there, then polls through Query until the server answers. The port picked in Start stays in
 * http_, which Url and Query read, so both need a Start before them.
 */
#include "tests/support/clickhouse.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/dev_server.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

bool ClickHouse::Installed() {
    return access(kBinary, X_OK) == 0;
}

ClickHouse::~ClickHouse() {
    // Without this test, a pid_ of -1 would make kill signal every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waits until the killed server is gone, so no zombie stays behind and it no longer writes to
    // its folder.
    waitpid(pid_, nullptr, 0);
}

bool ClickHouse::Start(const fs::path& dir, std::string& why) {
    if (!Installed()) {
        why = std::string(kBinary) + " is not installed (./x deps installs clickhouse-server)";
        return false;
    }
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "tmp");
    http_ = ClosedPort();
    const int tcp = ClosedPort(), interserver = ClosedPort();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // server reads the file.
    std::ofstream(dir / "config.xml")
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
           "  <logger><level>warning</level><console>1</console></logger>\n"
           "  <http_port>"
        << http_ << "</http_port>\n"
        << "  <tcp_port>" << tcp << "</tcp_port>\n"
        << "  <interserver_http_port>" << interserver << "</interserver_http_port>\n"
        << "  <listen_host>127.0.0.1</listen_host>\n"
           "  <path>"
        << (dir / "data").string() << "/</path>\n"
        << "  <tmp_path>" << (dir / "tmp").string() << "/</tmp_path>\n"
        << "  <users_config>" << (dir / "users.xml").string() << "</users_config>\n"
        << "  <default_profile>default</default_profile>\n"
           "  <default_database>default</default_database>\n"
           "  <mark_cache_size>67108864</mark_cache_size>\n"
           "</yandex>\n";
    std::ofstream(dir / "users.xml")
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
           "  <profiles><default></default></profiles>\n"
           "  <users><default><password></password><networks><ip>127.0.0.1</ip>"
           "</networks><profile>default</profile><quota>default</quota></default>"
           "</users>\n  <quotas><default></default></quotas>\n</yandex>\n";
    const std::string config = "--config-file=" + (dir / "config.xml").string();
    std::vector<std::string> args = {kBinary, config};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list ends with a null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string log = (dir / "server.log").string();
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open above, so stderr joins stdout in the log.
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    const int rc = posix_spawn(&pid_, kBinary, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified, and the destructor must not signal it.
        pid_ = -1;
        why = "cannot start " + std::string(kBinary);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        // While the server is still coming up, Query gives an empty string and the loop goes on; a
        // ready one ends its single row with a newline.
        if (Query("SELECT 1") == "1\n") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The child may still be running here; pid_ keeps it for the destructor to end.
    std::ifstream in(log);
    why = "clickhouse-server does not answer: " + std::string(std::istreambuf_iterator<char>(in), {});
    return false;
}

std::string ClickHouse::Url(const std::string& db) const {
    return "http://127.0.0.1:" + std::to_string(http_) + "/" + db;
}

std::string ClickHouse::Query(const std::string& sql) const {
    httplib::Client c("127.0.0.1", http_);
    c.set_connection_timeout(1, 0);
    auto res = c.Post("/", sql, "text/plain");
    // A statement without a result has an empty body too, so an empty string alone does not prove
    // failure.
    return res && res->status == 200 ? res->body : std::string();
}

}  // namespace testsupport
