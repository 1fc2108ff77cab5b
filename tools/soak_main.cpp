// redline-soak: kills the game at random moments of a workload and checks that the profile store
// kept every frame the game had finished, and that it still opens.
//
//   redline-soak kill ROUNDS [--workload FILE] [--seed N] [--work DIR]
//
// Each round runs the workload headless on a fresh profile with a trace, sends SIGKILL at a random
// moment of it, then reads the store back through the game (--dump-store). A frame's trace reaches
// its file after the frame's commit, so every frame the trace shows was committed: each key's last
// write in those frames must be in the store, or a later value (of the cut frame, or of a frame
// committed but not yet traced); an older value or none is a lost write. Prints one line of figures and exits
// 1 when any write was lost or any store did not open.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

fs::path GameBinary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / "redline";
}

// Starts the game with its output in files; returns the pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> full{GameBinary().string()};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> RunArgs(const fs::path& data, const fs::path& workload) {
    return {"--headless",
            "--scene",
            "InGames",
            "--data-dir",
            data.string(),
            "--clock",
            "2026-06-01 10:00:00",
            "--script",
            workload.string(),
            "--trace",
            (data / "trace").string()};
}

struct Round {
    long long committedWrites = 0;  // distinct keys whose value the store must hold
    long long lost = 0;
    bool unreadable = false;
    std::string detail;
};

// What the store must hold after the kill, from the trace: per key the last value written in a
// finished frame, and the values written in the frame that may have been cut.
Round Check(const fs::path& data) {
    Round r;
    std::map<std::string, json> committed;
    std::map<std::string, std::vector<json>> earlier;  // each key's values before its last committed one
    std::map<std::string, std::vector<json>> maybe;
    std::vector<json> events;
    long long lastFrame = -1;
    {
        std::ifstream in(data / "trace");
        std::string line;
        while (std::getline(in, line)) {
            json e = json::parse(line, nullptr, false);
            if (!e.is_object() || !e.contains("f")) continue;  // a line cut by the kill
            lastFrame = std::max(lastFrame, e["f"].get<long long>());
            if (e.value("ev", "") == "store") events.push_back(std::move(e));
        }
    }
    for (const json& e : events) {
        const json value = e.contains("int") ? e["int"] : e.value("str", json());
        const std::string key = e.value("key", "");
        if (e["f"].get<long long>() < lastFrame) {
            if (auto it = committed.find(key); it != committed.end()) earlier[key].push_back(it->second);
            committed[key] = value;
        } else
            maybe[key].push_back(value);
    }
    r.committedWrites = static_cast<long long>(committed.size());

    const pid_t pid =
        // A device clock before the workload's: the read-back run delivers none of its notifications.
        Spawn({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--clock",
               "2000-01-01 00:00:00", "--until", "0", "--dump-store"},
              data / "dump.json", data / "dump.err");
    const int code = pid > 0 ? Wait(pid) : -1;
    for (auto& f : fs::directory_iterator(data))
        if (f.path().filename().string().rfind("profile.db.corrupt-", 0) == 0) r.unreadable = true;
    const json store = json::parse(Slurp(data / "dump.json"), nullptr, false);
    if (code != 0 || !store.is_object()) r.unreadable = true;
    if (r.unreadable) {
        r.detail = "the store did not open (exit " + std::to_string(code) + "): " + Slurp(data / "dump.err");
        return r;
    }
    for (auto& [key, value] : committed) {
        const json got = store.contains(key) ? store[key] : json();
        if (got == value) continue;
        bool later = false;
        if (auto it = maybe.find(key); it != maybe.end())
            for (const json& v : it->second) later |= v == got;
        // The trace of a frame reaches its file after the frame's commit, so a kill between the two
        // leaves the store one frame ahead of the trace: a value the trace never showed is that
        // frame's. A lost write shows as an older value, or as no value at all.
        bool older = got.is_null();
        if (auto it = earlier.find(key); it != earlier.end())
            for (const json& v : it->second) older |= v == got;
        if (later || !older) continue;
        ++r.lost;
        if (r.detail.empty())
            r.detail = "key " + key + ": committed " + value.dump() + ", store holds " + got.dump();
    }
    return r;
}

int Kill(int rounds, const fs::path& workload, std::uint64_t seed, fs::path work) {
    if (!fs::is_regular_file(workload)) {
        std::cerr << "redline-soak: no workload script at " << workload << "\n";
        return 2;
    }
    if (work.empty()) work = fs::temp_directory_path() / ("redline-soak-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    // One whole run first: how long the workload takes here, so the kills spread over all of it.
    const fs::path whole = work / "whole";
    fs::create_directories(whole);
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(RunArgs(whole, workload), whole / "out", whole / "err");
    if (pid <= 0 || Wait(pid) != 0) {
        std::cerr << "redline-soak: the workload does not run to its end:\n" << Slurp(whole / "err");
        return 2;
    }
    const double full = std::chrono::duration<double>(Clock::now() - t0).count();

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> when(0.02, 1.0);
    long long lost = 0, writes = 0;
    int unreadable = 0, finished = 0;
    for (int i = 0; i < rounds; ++i) {
        const fs::path data = work / ("round-" + std::to_string(i));
        fs::create_directories(data);
        const pid_t p = Spawn(RunArgs(data, workload), data / "out", data / "err");
        if (p <= 0) {
            std::cerr << "redline-soak: cannot start " << GameBinary() << "\n";
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(full * when(rng)));
        kill(p, SIGKILL);
        finished += Wait(p) == 0;
        const Round r = Check(data);
        writes += r.committedWrites;
        lost += r.lost;
        unreadable += r.unreadable;
        if (r.lost || r.unreadable)
            std::cerr << "round " << i << ": " << r.detail << "\n";
        else
            fs::remove_all(data);
    }
    std::cout << "kill: " << rounds << " rounds (" << finished << " ran to their end), " << writes
              << " committed keys checked, " << lost << " lost committed writes, " << unreadable
              << " unreadable stores; workload " << std::fixed << std::setprecision(2) << full << " s\n";
    if (lost == 0 && unreadable == 0) fs::remove_all(work);
    return lost == 0 && unreadable == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kills the game at random moments and checks its profile store"};
    app.require_subcommand(1);
    CLI::App* kill = app.add_subcommand("kill", "SIGKILL the game during a workload, ROUNDS times");
    int rounds = 100;
    std::string workload = REDLINE_SOAK_WORKLOAD;
    std::uint64_t seed = std::random_device{}();
    std::string work;
    kill->add_option("rounds", rounds, "how many kills")->required()->check(CLI::Range(1, 1000000));
    kill->add_option("--workload", workload, "the script the game runs");
    kill->add_option("--seed", seed, "seed of the kill moments");
    kill->add_option("--work", work, "folder for the rounds' profiles (kept when a round fails)");
    CLI11_PARSE(app, argc, argv);
    return Kill(rounds, workload, seed, work);
}
