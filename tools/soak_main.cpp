// redline-soak: kills the game at random moments of a workload and checks that the profile store
// kept every frame the game had finished, and that it still opens.
//
//   redline-soak kill ROUNDS [--workload FILE] [--seed N] [--work DIR] [--events]
//
// Each round runs the workload headless on a fresh profile with a trace, sends SIGKILL at a random
// moment of it, then reads the store back through the game (--dump-store). A frame's trace reaches
// its file after the frame's commit, so every frame the trace shows was committed: each key's last
// write in those frames must be in the store, or a later value (of the cut frame, or of a frame
// committed but not yet traced); an older value or none is a lost write. Prints one line of figures and exits
// 1 when any write was lost or any store did not open.
//
// With --events the game sends its analytics events to a redline-devserver that the campaign starts
// (each round's profile has accepted the terms), and the read-back run sends what the killed run
// left queued. Every event the trace shows in a committed frame must then be on the server once,
// under its seq and name, and the server may hold no event the run did not log: the server's
// count equals the trace's (but for the frames the kill cut).
#include <sqlite3.h>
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
#include <memory>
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

fs::path Sibling(const char* name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / name;
}

fs::path GameBinary() {
    return Sibling("redline");
}

// Starts a program (the game unless told) with its output in files; returns the pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const fs::path& program = GameBinary()) {
    std::vector<std::string> full{program.string()};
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

struct Round {
    long long committedWrites = 0;  // distinct keys whose value the store must hold
    long long lost = 0;
    bool unreadable = false;
    std::string detail;
    long long committedEvents = 0;  // events of committed frames, which the server must hold
    long long serverEvents = 0;
    long long lostEvents = 0;   // committed, not on the server
    long long strayEvents = 0;  // on the server under a seq or name the trace does not give it
};

// The campaign's events server: a redline-devserver keeping them in DIR/events.db.
struct EventsServer {
    pid_t pid = -1;
    int port = 0;
    fs::path root;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }
    bool Start(const fs::path& dir) {
        root = dir;
        fs::create_directories(dir);
        pid = Spawn({"--root", dir.string(), "--port", "0"}, dir / "port", dir / "err",
                    Sibling("redline-devserver"));
        for (int i = 0; i < 100 && pid > 0; ++i) {
            std::ifstream in(dir / "port");
            if (in >> port && port > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~EventsServer() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // seq -> name of the events a run tagged `os` sent.
    std::map<long long, std::string> Sent(const std::string& os) const {
        std::map<long long, std::string> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((root / "events.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "SELECT seq, name FROM events WHERE json_extract(data, '$.os') = ?1", -1,
                               &s, nullptr);
            sqlite3_bind_text(s, 1, os.c_str(), -1, SQLITE_TRANSIENT);
            while (s && sqlite3_step(s) == SQLITE_ROW)
                out[sqlite3_column_int64(s, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }
};

std::vector<std::string> RunArgs(const fs::path& data, const fs::path& workload, const EventsServer* events,
                                 const std::string& os) {
    std::vector<std::string> args;
    if (events) args = {"--set-deploy", "eventsUrl=" + events->Url(), "--os", os};
    const std::vector<std::string> common = {"--headless",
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
    args.insert(args.end(), common.begin(), common.end());
    return args;
}

// Compares the server's events of the killed run with its trace: a script's command runs between
// frames and its event is committed with the next frame, so what the trace shows two frames before
// its last is committed for sure.
void CheckEvents(const fs::path& data, const EventsServer& events, const std::string& os, Round& r) {
    std::map<long long, std::string> traced;
    std::map<long long, long long> frameOf;
    long long lastFrame = -1;
    std::ifstream in(data / "trace");
    for (std::string line; std::getline(in, line);) {
        json e = json::parse(line, nullptr, false);
        if (!e.is_object() || !e.contains("f")) continue;
        lastFrame = std::max(lastFrame, e["f"].get<long long>());
        if (e.value("ev", "") != "analytics" || !e.contains("seq")) continue;
        traced[e["seq"].get<long long>()] = e.value("name", "");
        frameOf[e["seq"].get<long long>()] = e["f"].get<long long>();
    }
    const auto sent = events.Sent(os);
    r.serverEvents = static_cast<long long>(sent.size());
    for (const auto& [seq, name] : traced) {
        if (frameOf[seq] >= lastFrame - 1) continue;
        ++r.committedEvents;
        auto it = sent.find(seq);
        if (it != sent.end() && it->second == name) continue;
        ++r.lostEvents;
        if (r.detail.empty())
            r.detail = "event " + std::to_string(seq) + " (" + name + ") is not on the server";
    }
    // The server may be ahead of the trace (a frame committed, its trace not yet written), never
    // at odds with it.
    const long long lastTraced = traced.empty() ? 0 : traced.rbegin()->first;
    for (const auto& [seq, name] : sent) {
        auto it = traced.find(seq);
        if (it != traced.end() ? it->second == name : seq > lastTraced) continue;
        ++r.strayEvents;
        if (r.detail.empty()) r.detail = "the server holds event " + std::to_string(seq) + " (" + name + ")";
    }
}

// What the store must hold after the kill, from the trace: per key the last value written in a
// finished frame, and the values written in the frame that may have been cut.
Round Check(const fs::path& data, const EventsServer* server, const std::string& os) {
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

    // A device clock before the workload's: the read-back run delivers none of its notifications.
    std::vector<std::string> readBack = {"--headless",          "--scene",     "Empty",
                                         "--data-dir",          data.string(), "--clock",
                                         "2000-01-01 00:00:00", "--dump-store"};
    if (server) {
        // Long enough for the queue the killed run left to go out.
        std::ofstream(data / "readback.script") << "wait 4\n";
        readBack.insert(readBack.end(), {"--set-deploy", "eventsUrl=" + server->Url(), "--os",
                                         os + "-readback", "--script", (data / "readback.script").string()});
    } else {
        readBack.insert(readBack.end(), {"--until", "0"});
    }
    const pid_t pid = Spawn(readBack, data / "dump.json", data / "dump.err");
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
    if (server) CheckEvents(data, *server, os, r);
    return r;
}

// A profile that has accepted the terms: its events may leave.
bool Accept(const fs::path& data) {
    std::ofstream(data / "accept.script") << "store int IsAccepted 1\nframes 1\n";
    // At the workload's clock: the first-run stamps (the daily reward's among them) are the same.
    const pid_t p =
        Spawn({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--os", "soak-setup", "--clock",
               "2026-06-01 10:00:00", "--script", (data / "accept.script").string()},
              data / "accept.out", data / "accept.err");
    return p > 0 && Wait(p) == 0;
}

int Kill(int rounds, const fs::path& workload, std::uint64_t seed, fs::path work, bool withEvents) {
    if (!fs::is_regular_file(workload)) {
        std::cerr << "redline-soak: no workload script at " << workload << "\n";
        return 2;
    }
    if (work.empty()) work = fs::temp_directory_path() / ("redline-soak-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    std::unique_ptr<EventsServer> events;
    if (withEvents) {
        events = std::make_unique<EventsServer>();
        if (!events->Start(work / "server")) {
            std::cerr << "redline-soak: the events server does not start\n";
            return 2;
        }
    }
    // One whole run first: how long the workload takes here, so the kills spread over all of it.
    const fs::path whole = work / "whole";
    fs::create_directories(whole);
    if (events && !Accept(whole)) return 2;
    const auto t0 = Clock::now();
    const pid_t pid =
        Spawn(RunArgs(whole, workload, events.get(), "soak-whole"), whole / "out", whole / "err");
    if (pid <= 0 || Wait(pid) != 0) {
        std::cerr << "redline-soak: the workload does not run to its end:\n" << Slurp(whole / "err");
        return 2;
    }
    const double full = std::chrono::duration<double>(Clock::now() - t0).count();

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> when(0.02, 1.0);
    long long lost = 0, writes = 0, committedEvents = 0, serverEvents = 0, lostEvents = 0, strayEvents = 0;
    int unreadable = 0, finished = 0;
    for (int i = 0; i < rounds; ++i) {
        const fs::path data = work / ("round-" + std::to_string(i));
        fs::create_directories(data);
        const std::string os = "soak-" + std::to_string(i);
        if (events && !Accept(data)) return 2;
        const pid_t p = Spawn(RunArgs(data, workload, events.get(), os), data / "out", data / "err");
        if (p <= 0) {
            std::cerr << "redline-soak: cannot start " << GameBinary() << "\n";
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(full * when(rng)));
        kill(p, SIGKILL);
        finished += Wait(p) == 0;
        const Round r = Check(data, events.get(), os);
        writes += r.committedWrites;
        lost += r.lost;
        unreadable += r.unreadable;
        committedEvents += r.committedEvents;
        serverEvents += r.serverEvents;
        lostEvents += r.lostEvents;
        strayEvents += r.strayEvents;
        if (r.lost || r.unreadable || r.lostEvents || r.strayEvents)
            std::cerr << "round " << i << ": " << r.detail << "\n";
        else
            fs::remove_all(data);
    }
    std::cout << "kill: " << rounds << " rounds (" << finished << " ran to their end), " << writes
              << " committed keys checked, " << lost << " lost committed writes, " << unreadable
              << " unreadable stores; workload " << std::fixed << std::setprecision(2) << full << " s\n";
    if (events)
        std::cout << "events: " << committedEvents << " committed events checked, " << serverEvents
                  << " on the server, " << lostEvents << " lost, " << strayEvents << " the run did not log\n";
    const bool ok = lost == 0 && unreadable == 0 && lostEvents == 0 && strayEvents == 0;
    events.reset();
    if (ok) fs::remove_all(work);
    return ok ? 0 : 1;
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
    bool withEvents = false;
    kill->add_flag("--events", withEvents,
                   "send the analytics events to a dev server and check it holds every committed one once");
    CLI11_PARSE(app, argc, argv);
    return Kill(rounds, workload, seed, work, withEvents);
}
