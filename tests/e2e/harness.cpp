/*
 * Starts the game as a child process and turns what it leaves behind into a Result. RunGame makes
 * a temporary folder, has SpawnWith start the binary with its streams redirected to files there,
 * waits for it, reads the files back and deletes the folder, so callers work from the Result
 * alone. RunInWindow goes through RunGame first and builds a shell command of its own only when
 * that run reports no display. The counter in TempDir and the run number in KeepTrace are static
 * and last as long as the test program.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {

// With no fields given, `fields` is a null JSON value with nothing to iterate, so the name alone
// decides. An event that lacks a wanted field does not match. Matches keep the trace's order, so a
// caller can take the last one as the latest.
std::vector<nlohmann::json> Result::Events(const std::string& ev, const nlohmann::json& fields) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace) {
        if (e.value("ev", "") != ev) continue;
        bool all = true;
        for (auto& [k, v] : fields.items())
            if (!e.contains(k) || e[k] != v) all = false;
        if (all) out.push_back(e);
    }
    return out;
}

fs::path TempDir(const std::string& name) {
    // Atomic because tests may start runs from several threads at once; the process id in the name
    // keeps test programs running side by side apart.
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 ("redline-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + name);
    // A process id can come round again, so a folder left by an earlier program is emptied before
    // use.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

fs::path GameBinary() {
    return fs::path(REDLINE_BINARY_DIR) / "redline";
}
fs::path ScriptPath(const std::string& name) {
    return fs::path(REDLINE_SOURCE_DIR) / "tests/e2e" / name;
}

std::vector<nlohmann::json> ReadTrace(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened gives an empty trace. The `false` makes a malformed line a
    // discarded value instead of an exception.
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

namespace {
// With REDLINE_E2E_KEEP_TRACES=DIR every run's trace is also kept as DIR/SUITE.TEST.N.jsonl (N
// counting the runs of one test), so that two builds' traces can be compared run by run.
void KeepTrace(const fs::path& trace) {
    const char* dir = std::getenv("REDLINE_E2E_KEEP_TRACES");
    if (!dir || !*dir || !fs::exists(trace)) return;
    static int runs = 0;
    static std::string test;
    std::string name = "run";
    // There is no current test outside a running one; such traces are filed under "run".
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    // The number restarts when the test changes: two runs in one test give SUITE.TEST.0.jsonl and
    // SUITE.TEST.1.jsonl, and the next test begins at 0 again.
    if (name != test) {
        test = name;
        runs = 0;
    }
    // Parameterised tests have slashes in their names, which would otherwise be taken for folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // Errors go into `ec` and are dropped, so a copy that cannot be written does not fail the
    // test.
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy_file(trace, fs::path(dir) / (name + "." + std::to_string(runs++) + ".jsonl"),
                  fs::copy_options::overwrite_existing, ec);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int SpawnWith(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& in,
              const fs::path& out, const fs::path& err, const fs::path& cwd = {}) {
    std::vector<std::string> full{GameBinary().string()};
    full.insert(full.end(), args.begin(), args.end());
    // The tests start in the game scene unless they name another; a player starts at the splash.
    // (--version and --help take no scene.)
    bool sceneGiven = false;
    for (auto& a : args) sceneGiven |= a == "--scene" || a == "--version" || a == "--help";
    if (!sceneGiven) full.insert(full.begin() + 1, {"--scene", "InGames"});
    // The pointers borrow from `full`, which must not change or go away before posix_spawn
    // returns; `envp` below borrows from `envs` in the same way.
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The given entries replace the inherited ones of the same name.
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (auto& o : env) replaced |= nameOf(o) == nameOf(entry);
        if (!replaced) envs.push_back(entry);
    }
    for (auto& o : env) {
        // Erasing first also settles duplicates within `env`: of two entries with one name, the
        // later wins.
        std::erase_if(envs, [&](const std::string& x) { return nameOf(x) == nameOf(o); });
        envs.push_back(o);
    }
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Without an input file the game reads end of file at once instead of sharing the test
    // program's stdin.
    posix_spawn_file_actions_addopen(&fa, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so relative stream paths are opened from this
    // process's folder before the child moves to `cwd`.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    // The game starts with SIGXFSZ at its default whatever this process does with it: it must ignore
    // the signal itself for a file-size limit to fail its writes instead of killing it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The signal set above has no effect without this flag.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}
}  // namespace

// The caller has to reap the child with waitpid; -1 means that it could not be started.
int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    return SpawnWith(args, {}, {}, out, err);
}

Result RunGame(std::vector<std::string> args, const std::vector<std::string>& env,
               const std::string* stdinText, const fs::path& cwd) {
    fs::path dir = TempDir("run");
    fs::path trace = dir / "trace.jsonl", out = dir / "out", err = dir / "err", in;
    bool traceGiven = false;
    // A caller that passes its own --trace reads that file itself: the Result's trace stays empty
    // and no copy is kept.
    for (auto& a : args) traceGiven |= a == "--trace";
    if (!traceGiven) {
        args.push_back("--trace");
        args.push_back(trace.string());
    }
    if (stdinText) {
        in = dir / "in";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game opens it.
        std::ofstream(in, std::ios::binary) << *stdinText;
    }
    Result r;
    int pid = SpawnWith(args, env, in, out, err, cwd);
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit gives its own code; a death by signal gives 128 plus the number, so SIGABRT (6)
        // reads as 134. If the start failed, the code stays -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.out = Slurp(out);
    r.err = Slurp(err);
    if (!traceGiven) {
        r.trace = ReadTrace(trace);
        KeepTrace(trace);
    }
    fs::remove_all(dir);
    return r;
}

Result RunInWindow(const std::vector<std::string>& args, const fs::path& trace) {
    // The window's tests draw with Mesa, whose driver LeakSanitizer reports as leaking.
    Result r =
        RunGame(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    // Only this exit code together with this message leads to the second attempt, so other
    // failures reach the test unchanged. Where xvfb-run is not installed, the first result stands.
    if (r.code == 2 && r.err.find("no display") != std::string::npos &&
        std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        std::string cmd =
            "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 xvfb-run -a -s "
            "'-screen 0 1280x720x24' '" +
            GameBinary().string() + "'";
        for (auto& a : args) cmd += " '" + a + "'";
        cmd += " --trace '" + trace.string() + "' >/dev/null 2>&1";
        r.code = WEXITSTATUS(std::system(cmd.c_str()));
        // The second run's output is discarded, and the first run's "no display" message must not
        // be taken for its own.
        r.err.clear();
        r.trace = ReadTrace(trace);
    }
    return r;
}

}  // namespace e2e
