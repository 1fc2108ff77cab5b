#pragma once
// The maker's servers as the tests and benchmarks run them: redline-console on a free loopback port,
// and Debian's nginx serving a folder written by `redline-console export`, started from its package's
// binary with a configuration of the test's own (one process, no daemon, every file in the test's
// folder, so it runs the same as root or not).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One redline-console process, ended (SIGTERM, then SIGKILL) when the object goes.
class ConsoleProcess {
public:
    ConsoleProcess() = default;
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;
    ~ConsoleProcess() { Stop(); }

    // Starts `redline-console --data DIR --port 0 EXTRA...` and reads its port from the line
    // "listening on http://127.0.0.1:PORT/"; false if that does not come within 20 s.
    bool Start(const std::filesystem::path& data, std::vector<std::string> extra = {});
    // Sends `sig` and waits for the process; SIGTERM ends it cleanly, SIGKILL at once.
    void Stop(int sig = SIGTERM_DEFAULT);
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string Url(const std::string& path) const;
    const std::string& output() const { return output_; }  // stdout up to the listening line

    static constexpr int SIGTERM_DEFAULT = 15;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string output_;
};

// nginx serving an export folder; ended (SIGQUIT, then SIGKILL) when the object goes.
class NginxProcess {
public:
    NginxProcess() = default;
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;
    ~NginxProcess() { Stop(); }

    // `exportDir` was written with `--listen 127.0.0.1:PORT`; nginx's own files go to `runDir`.
    // False (with `error` set) when nginx is missing or does not answer on the port within 10 s.
    bool Start(const std::filesystem::path& exportDir, int port, const std::filesystem::path& runDir,
               std::string& error);
    void Stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::filesystem::path ToolBinary(const std::string& name);  // build folder's binary
// Runs a program to its end; its exit code (or -1), with stdout (and stderr) in `out`.
int RunProgram(const std::vector<std::string>& args, std::string& out);
// Whether something accepts connections on the loopback port.
bool Accepts(int port);
// Pins a process (every thread it has now) to one processor.
bool PinToCpu(pid_t pid, int cpu);

}  // namespace testsupport
