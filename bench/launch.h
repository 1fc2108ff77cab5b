#pragma once
// Running the game and its tools as processes of their own, as a player or a maker runs them, for
// the benchmarks that measure the window, the start and the memory.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The folder of the benchmark binary, where the game and its tools are built beside it.
fs::path BuildDir();
// A fresh folder of this run's own under the temporary directory.
fs::path Temp(const std::string& name);

// The environment of the children: this one's, with SDL's offscreen driver where there is no
// display, and the additions.
std::vector<std::string> ChildEnv(const std::vector<std::string>& extra);

struct Run {
    int status = -1;
    double untilLineMs = -1;  // from the start to the first line the predicate took
    double totalMs = 0;
    double peakRssMb = 0;
    std::vector<std::string> lines;
};

// Runs `argv` with its stdout read line by line; `mark` picks the line whose arrival is timed.
Run Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
           const std::function<bool(const std::string&)>& mark);

double Median(std::vector<double> v);
// /proc/loadavg's one-minute load.
double Load();

// A server started for a benchmark (redline-devserver) that prints the port it listens on as its
// first line; stopped when this goes.
class Server {
public:
    explicit Server(const std::vector<std::string>& argv);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace bench
