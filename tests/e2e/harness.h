#pragma once
// Runs the game binary headless, as a player's script would, and reads its trace.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct Result {
    int code = -1;  // exit code, or 128 + signal
    std::string out, err;
    std::vector<nlohmann::json> trace;

    // Events named `ev` whose fields equal the given ones (compared as JSON).
    std::vector<nlohmann::json> Events(const std::string& ev, const nlohmann::json& fields = {}) const;
};

// A fresh folder under the test's temporary directory, removed when the test program ends unless a
// test failed.
fs::path TempDir(const std::string& name);

fs::path GameBinary();
fs::path ScriptPath(const std::string& name);  // a script of tests/e2e/

// Runs redline with `args` (plus --trace to a file that is read back, and --scene InGames unless
// the args name a scene). `env` adds
// NAME=VALUE entries to the environment. stdinText, when given, is piped in. `cwd`, when given, is
// the folder the game runs in.
Result RunGame(std::vector<std::string> args, const std::vector<std::string>& env = {},
               const std::string* stdinText = nullptr, const fs::path& cwd = {});

std::vector<nlohmann::json> ReadTrace(const fs::path& file);
// (REDLINE_E2E_KEEP_TRACES=DIR keeps a copy of every trace RunGame reads, see harness.cpp.)

// Runs redline in its window, drawn by SDL's offscreen driver (no sound, and no leak report for
// Mesa's driver), falling back to Xvfb where SDL has no offscreen driver; the fallback's trace goes
// to `trace`.
Result RunInWindow(const std::vector<std::string>& args, const fs::path& trace);

// Starts redline without waiting; returns its pid.
int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err);

}  // namespace e2e
