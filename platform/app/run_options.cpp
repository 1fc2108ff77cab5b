/*
 * Turns the command line into a checked RunOptions, or into the exit code that ends the run before
 * it starts. Built-in options and those registered in AppOptions are declared on one CLI11 parser,
 * so both kinds appear in the same help and the same parse. Afterwards the steps run in a fixed
 * order: module flags and mode, value checks, module handlers, clock, then the script, and the
 * first failure is reported on stderr. Some steps act beyond the result, since the HTTP limits and
 * the module handlers take effect as they run. DataDir is separate and only picks the folder of
 * the profile store.
 */
#include "platform/app/run_options.h"

#include <fcntl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/app/stop_signals.h"
#include "platform/console/options.h"
#include "platform/core/content_dir.h"
#include "platform/net/http.h"
#include "redline_version.h"

namespace rl {
namespace {

// Used both by the parser's range check and by CheckValues, so the two cannot disagree on the
// limits.
constexpr double kMinDt = 1e-4, kMaxDt = 1.0;

// What the command line gives as written; RunOptions holds it checked.
struct Given {
    // An empty string in these fields counts as not given, and its check is skipped.
    std::string seed;
    std::string clock;
    std::string httpTimeouts;
    std::string windowSize;
    // Set from the option counts after the parse, because an empty name alone cannot tell `--scene
    // ""` from no --scene at all.
    bool sceneGiven = false;
    bool scriptGiven = false;
};

// "CONNECT,TOTAL,STALL" in seconds: shorter HTTP limits for tests of servers that never answer.
std::optional<HttpLimits> ParseHttpTimeouts(const std::string& s) {
    double connect = 0, total = 0, stall = 0;
    // Catches anything after the third number: "2,5,1" converts 3 items, but "2,5,1x" converts 4
    // and is refused.
    char tail;
    if (std::sscanf(s.c_str(), "%lf,%lf,%lf%c", &connect, &total, &stall, &tail) != 3) return std::nullopt;
    // Written as a negated test so that NaN fails too. The stall limit is cut to whole seconds
    // below, so 0.5 would become 0; hence the minimum of 1.
    if (!(connect > 0 && total > 0 && stall >= 1)) return std::nullopt;
    // Starts from the limits in force, so a field not set here keeps its value.
    HttpLimits l = Http::Limits();
    l.connectMs = static_cast<long>(connect * 1000);
    l.totalMs = static_cast<long>(total * 1000);
    l.lowSpeedSeconds = static_cast<long>(stall);
    return l;
}

// The options that modules added; their values are handed over after the parse.
struct ModuleValues {
    // Same index as AppOptions::Entries(); an inner list stays empty when its option was not
    // given. The mode lists below follow AppOptions::Modes() in the same way.
    std::vector<std::vector<std::string>> values;
    std::vector<CLI::Option*> options;
    std::vector<std::vector<std::string>> modeValues;
    std::vector<CLI::Option*> modes;
};

// CLI11 keeps references to the inner value lists, so each outer vector gets its full size before
// any option is bound to it; growing one later would leave those references dangling. The returned
// object must live until the parse is done.
std::unique_ptr<ModuleValues> AddModuleOptions(CLI::App& cli) {
    auto m = std::make_unique<ModuleValues>();
    const auto& entries = AppOptions::Entries();
    m->values.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].flag) {
            // A flag has no value list bound to it; ReadModuleValues fills its slot from the
            // count.
            m->options.push_back(cli.add_flag(entries[i].name, entries[i].help));
            continue;
        }
        m->options.push_back(cli.add_option(entries[i].name, m->values[i], entries[i].help)
                                 ->type_name(entries[i].valueName)
                                 ->expected(1)
                                 ->multi_option_policy(entries[i].repeatable
                                                           ? CLI::MultiOptionPolicy::TakeAll
                                                           : CLI::MultiOptionPolicy::Throw));
    }
    const auto& modes = AppOptions::Modes();
    m->modeValues.resize(modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i) {
        std::string type;
        // Joins the allowed values for the help text: "a" and "b" show as [=a|b].
        for (const auto& v : modes[i].values) type += (type.empty() ? "" : "|") + v;
        m->modes.push_back(cli.add_option(modes[i].name, m->modeValues[i], modes[i].help)
                               ->type_name("[=" + type + "]")
                               ->expected(0, 1));
    }
    return m;
}

// The flags' values, and the mode given (at most one).
bool ReadModuleValues(ModuleValues& m, RunOptions& o) {
    const auto& entries = AppOptions::Entries();
    // A flag that was given hands its handler one "true", and one left out hands it an empty list,
    // just as an absent valued option does.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].flag && m.options[i]->count() > 0) m.values[i] = {"true"};
    const auto& modes = AppOptions::Modes();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (m.modes[i]->count() == 0) continue;
        // An index of 0 or more means an earlier entry was already chosen, so a second mode is
        // refused.
        if (o.mode >= 0) {
            std::cerr << "redline: " << modes[static_cast<std::size_t>(o.mode)].name << " and "
                      << modes[i].name << " cannot be given together\n";
            return false;
        }
        // A mode given without a value takes the first of its allowed values, whether the parser
        // left the list empty or put an empty string in it.
        const std::string value = m.modeValues[i].empty() || m.modeValues[i].front().empty()
                                      ? modes[i].values.front()
                                      : m.modeValues[i].front();
        if (std::find(modes[i].values.begin(), modes[i].values.end(), value) == modes[i].values.end()) {
            std::string allowed;
            for (const auto& v : modes[i].values) allowed += (allowed.empty() ? "" : ", ") + v;
            std::cerr << "redline: " << modes[i].name << " takes " << allowed << ", not \"" << value
                      << "\"\n";
            return false;
        }
        o.mode = static_cast<int>(i);
        o.modeValue = value;
    }
    return true;
}

// Calls the handlers in registration order, including those whose option is absent, and stops at
// the first error. Handlers that ran before it are not undone.
bool ApplyModuleOptions(const std::vector<std::vector<std::string>>& values) {
    const auto& entries = AppOptions::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (auto err = entries[i].handler(values[i])) {
            // A handler also sets up what its option overrides; without the option on the command
            // line, its error is about that set-up, not about the option.
            std::cerr << "redline: " << (values[i].empty() ? "" : entries[i].name + ": ") << *err << "\n";
            return false;
        }
    return true;
}

bool ParseSeed(const std::string& s, std::uint64_t& seed) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
    // The whole text must be used up: "12x" stops at the x and fails. A minus sign or a number too
    // large for 64 bits also fails.
    return ec == std::errc() && p == s.data() + s.size();
}

// "WIDTHxHEIGHT" in pixels, each from 200 to 8192.
bool ParseWindowSize(const std::string& s, int& w, int& h) {
    int a = 0, b = 0;
    char tail;
    if (std::sscanf(s.c_str(), "%dx%d%c", &a, &b, &tail) != 2) return false;
    if (a < 200 || b < 200 || a > 8192 || b > 8192) return false;
    // The outputs are written only once both numbers have passed, so a refused size leaves the
    // caller's values alone.
    w = a;
    h = b;
    return true;
}

std::optional<DateTime> ParseClock(const std::string& s) {
    int y, mo, d, h, mi, se;
    char tail;
    // Checks the shape only, with no text allowed after the seconds. Month and day ranges are not
    // looked at here; the six numbers go on to DateTime::Make.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return std::nullopt;
    return DateTime::Make(y, mo, d, h, mi, se);
}

// The whole script: a file, or stdin for "-". An error says why it cannot be read.
std::optional<std::string> ReadScript(const std::string& path, std::string& text) {
    const bool stdinScript = path == "-";
    const int fd = stdinScript ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::optional<std::string> error;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // An interrupted read is tried again, unless a stop signal caused it; then the loop ends
        // with an error, so that a run waiting on stdin can be stopped.
        if (n < 0 && errno == EINTR && !StopSignalCode()) continue;
        // The message is taken before close, which may change errno. A read of 0 bytes is the end
        // of the input and leaves no error.
        if (n < 0) error = std::strerror(errno);
        break;
    }
    // Only a descriptor opened here is closed; stdin stays open.
    if (!stdinScript) close(fd);
    return error;
}

// The values that CLI11's own checks cannot judge; each refusal is said once on stderr.
bool CheckValues(const Given& g, RunOptions& o) {
    // Returns false so that a check can report and leave in one statement.
    auto refuse = [](const std::string& msg) {
        std::cerr << "redline: " << msg << "\n";
        return false;
    };
    // The range check lets NaN through: no comparison with it is true.
    if (!(o.dt >= kMinDt && o.dt <= kMaxDt)) {
        std::ostringstream msg;
        msg << "--dt takes seconds from " << kMinDt << " to " << kMaxDt << ", not " << o.dt;
        return refuse(msg.str());
    }
    if (!g.seed.empty() && !ParseSeed(g.seed, o.seed))
        return refuse("--seed takes a whole number from 0 to 18446744073709551615, not \"" + g.seed + "\"");
    o.seedGiven = !g.seed.empty();
    if (g.sceneGiven && o.scene.empty()) return refuse("--scene takes a scene name, not an empty one");
    if (g.scriptGiven && o.script.empty())
        return refuse("--script takes a file (- for stdin), not an empty name");
    if (!g.httpTimeouts.empty()) {
        auto limits = ParseHttpTimeouts(g.httpTimeouts);
        if (!limits)
            return refuse("--http-timeouts takes \"CONNECT,TOTAL,STALL\" seconds (STALL at least 1), not \"" +
                          g.httpTimeouts + "\"");
        // Applies to the HTTP client at once, even if a later check refuses the command line.
        Http::SetLimits(*limits);
    }
    if (!g.windowSize.empty() && !ParseWindowSize(g.windowSize, o.windowWidth, o.windowHeight))
        return refuse("--window-size takes WIDTHxHEIGHT in pixels, each from 200 to 8192, not \"" +
                      g.windowSize + "\"");
    if (auto err = ContentDirError()) return refuse(*err);
    return true;
}

}  // namespace

// The first of these wins: --data-dir, XDG_DATA_HOME, HOME, then a folder in the working
// directory. A variable set to nothing counts as unset. With only HOME=/home/user the result is
// /home/user/.local/share/redline.
std::string DataDir(const RunOptions& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return (std::filesystem::path(x) / "redline").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (std::filesystem::path(h) / ".local/share/redline").string();
    return ".redline";
}

// Returns nullopt when the run may go on, otherwise the exit code to end with.
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& o) {
    Given g;
    CLI::App cli{"Redline: a drag-racing game.", "redline"};
    cli.set_version_flag("--version", REDLINE_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (sound to SDL's dummy driver)");
    cli.add_flag("--realtime", o.realtime, "Pace headless frames to the wall clock");
    cli.add_option("--dt", o.dt, "Seconds each headless frame advances (default 1/60)")
        ->check(CLI::Range(kMinDt, kMaxDt));
    cli.add_option("--data-dir", o.dataDir, "Folder of the profile store (created if missing)");
    CLI::Option* sceneOption = cli.add_option("--scene", o.scene, "The first scene loaded after the boot");
    cli.add_option("--seed", g.seed, "Seed of the random source (0 to 18446744073709551615)");
    cli.add_option("--until", o.until, "End the run at this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--clock", g.clock, "The device's local date and time at start, \"YYYY-MM-DD HH:MM:SS\"");
    CLI::Option* scriptOption = cli.add_option("--script", o.script, "Script to run (- for stdin)");
    cli.add_option("--trace", o.trace, "Write the trace as JSON Lines to FILE (- for stdout)");
    cli.add_flag("--dump-store", o.dumpStore, "At exit, print the whole store as one JSON object on stdout");
    cli.add_flag("--netwait", o.netwait,
                 "At exit, trace how long frames waited on the HTTP client (`netwait`; wall-clock figures)");
    cli.add_option("--screenshot", o.screenshot,
                   "In the window: write the last frame to FILE (PNG) when the run ends")
        ->type_name("FILE");
    cli.add_option("--url-opener", o.urlOpener,
                   "The program that opens links (default xdg-open); given, it opens them headless too")
        ->type_name("PROGRAM");
    cli.add_option("--window-size", g.windowSize, "The window's size when it opens (default 1280x720)")
        ->type_name("WxH");
    cli.add_option("--http-timeouts", g.httpTimeouts,
                   "Shorter HTTP limits for tests: \"CONNECT,TOTAL,STALL\" seconds (default 10,30,15)");
    auto moduleValues = AddModuleOptions(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive as exceptions too, and exit prints their text and gives
        // 0. CLI11's various error codes all become 2, the runner's code for a bad command line.
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    // The counts mean something only after the parse.
    g.sceneGiven = sceneOption->count() > 0;
    g.scriptGiven = scriptOption->count() > 0;

    if (!ReadModuleValues(*moduleValues, o)) return 2;
    if (!CheckValues(g, o)) return 2;
    // Runs after CheckValues, so a bad built-in value found there ends the run before any handler
    // has acted.
    if (!ApplyModuleOptions(moduleValues->values)) return 2;
    if (!g.clock.empty() && !(o.clock = ParseClock(g.clock))) {
        std::cerr << "redline: --clock takes \"YYYY-MM-DD HH:MM:SS\", not \"" << g.clock << "\"\n";
        return 2;
    }
    std::string scriptText;
    if (!o.script.empty()) {
        if (auto err = ReadScript(o.script, scriptText)) {
            // A stop signal during the read ends the run with its own code, and no read error is
            // printed.
            if (auto code = StopSignalCode()) return *code;
            std::cerr << "redline: cannot read the script " << (o.script == "-" ? "from stdin" : o.script)
                      << ": " << *err << "\n";
            return 2;
        }
    }
    // Without --script the text is empty and still goes through the parser, so the commands are
    // set on the same path either way.
    ParsedScript script = ParseScript(scriptText);
    if (script.error) {
        std::cerr << "redline: script " << *script.error << "\n";
        return 2;
    }
    o.commands = std::move(script.commands);
    if (o.mode >= 0) return std::nullopt;  // a mode runs no game: the script and window options do not apply
    if (o.headless && !o.screenshot.empty()) {
        std::cerr << "redline: --screenshot needs the window; run without --headless\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace rl
