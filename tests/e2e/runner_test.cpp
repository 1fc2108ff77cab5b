/*
 * Runs the game as a child process, headless, and judges it from outside: by its exit code, its
 * error text, the events in its trace and the profile it dumps as JSON. Headless() builds the
 * usual command line, and RunGame takes a run to its end, while tests that must signal a live game
 * start it with Spawn and reap it themselves. State passes from one run to the next through the
 * data directory alone, so a test that checks what was kept starts a second run on the same
 * directory. The file-size limit and signal handling that one test changes belong to the whole
 * test process, and the children inherit the limit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

// The profile alone: the "Empty" scene reads and writes nothing of it.
std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more) {
    // The clock is pinned so that stamps can be compared with literal text. An evening hour tells
    // a 12-hour format from a 24-hour one, and day 23 cannot be taken for a month.
    std::vector<std::string> a{"--headless", "--data-dir", data.string(),        "--scene",
                               "Empty",      "--clock",    "2026-12-23 19:05:09"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Both runs share one data directory. The first has to find no profile there, and the second has
// to find the finished one.
TEST(RunnerE2E, FirstRunWritesTheProfileDefaultsOnceAndTheSecondRunWritesNothing) {
    fs::path data = TempDir("first");
    // The locale is fixed because the stamps are stored as text in the device's culture; en_US
    // gives month first and AM/PM.
    std::vector<std::string> env{"LC_ALL=en_US.UTF-8"};
    Result first = RunGame(Headless(data, {"--script", ScriptPath("first_run.script"), "--dump-store"}), env);
    ASSERT_EQ(first.code, 0) << first.err;
    json store = json::parse(first.out);
    EXPECT_EQ(store["FirstTime"], 1);
    EXPECT_EQ(store["Level"], 1);
    EXPECT_EQ(store["CurrentLive"], 5);
    EXPECT_EQ(store["CurrentLives"], 4);
    EXPECT_EQ(store["DiamondVideo"], 1);
    EXPECT_EQ(store["Sound"], "On");
    EXPECT_EQ(store["Music"], "On");
    EXPECT_EQ(store["RateTime"], "12/23/2026 7:05:09 PM");
    // Eight hours after the pinned 19:05:09, which crosses midnight into the 24th; the bonus stamp
    // below is 48 hours after it.
    EXPECT_EQ(store["CarSession"], "12/24/2026 3:05:09 AM");
    EXPECT_EQ(store["Bonus3NextTime"], "12/25/2026 7:05:09 PM");
    // The game's keys; the platform's packages keep theirs under "sdk." (the notification channels).
    int gameKeys = 0, gameWrites = 0;
    // Keys in the dump and store events in the trace are counted separately: a default written
    // twice would raise the second count and leave the first at 33.
    for (auto& [key, value] : store.items()) gameKeys += !key.starts_with("sdk.");
    for (const json& e : first.Events("store"))
        gameWrites += !e["key"].get<std::string>().starts_with("sdk.");
    EXPECT_EQ(gameKeys, 33);
    EXPECT_EQ(gameWrites, 33);
    EXPECT_EQ(first.Events("scene", {{"name", "Empty"}}).size(), 1u);

    Result second =
        RunGame(Headless(data, {"--script", ScriptPath("first_run.script"), "--dump-store"}), env);
    ASSERT_EQ(second.code, 0) << second.err;
    // No filter on "sdk." here, so the packages' keys must not be rewritten either.
    EXPECT_TRUE(second.Events("store").empty());
    EXPECT_EQ(json::parse(second.out), store);
}

TEST(RunnerE2E, StampsFollowTheDeviceCulture) {
    struct Case {
        const char* env;
        const char* stamp;
    };
    // One instant in four cultures: the separator, the order of day and month and the 12 or
    // 24-hour clock are what differ. The C locale puts the month first but keeps 24 hours, unlike
    // en_US above.
    for (Case c : {Case{"LC_ALL=de_DE.UTF-8", "23.12.2026 19:05:09"},
                   {"LC_TIME=fr_FR.UTF-8", "23/12/2026 19:05:09"},
                   {"LANG=en_GB.UTF-8", "23/12/2026 19:05:09"},
                   {"LANG=C", "12/23/2026 19:05:09"}}) {
        fs::path data = TempDir("culture");
        // LC_ALL outranks LC_TIME, which outranks LANG, so a value inherited from the test machine
        // could mask the case. The blanks clear all three, and the case's own setting comes after
        // them so that it is the one left standing.
        Result r = RunGame(Headless(data, {"--script", ScriptPath("first_run.script"), "--dump-store"}),
                           {"LC_ALL=", "LC_TIME=", "LANG=", c.env});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(json::parse(r.out)["RateTime"], c.stamp) << c.env;
    }
}

TEST(RunnerE2E, WaitsCountFramesAndWaitForMatchesInOrder) {
    fs::path data = TempDir("waits");
    Result r = RunGame(Headless(data, {"--script", ScriptPath("clock_and_waits.script"), "--dump-store"}));
    ASSERT_EQ(r.code, 0) << r.err;
    auto a = r.Events("store", {{"key", "A"}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["f"], 61) << "the script starts after frame 1; wait 1 runs 60 frames";
    // 30 frames after the first store, which is half a second at 60 frames a second.
    EXPECT_EQ(a[1]["f"], 91);
    EXPECT_NEAR(a[1]["t"].get<double>(), 91.0 / 60.0, 1e-9) << "frame N ends at N x dt";
    json store = json::parse(r.out);
    EXPECT_EQ(store["A"], 2);
    EXPECT_EQ(store["B"], "half a second later");
    EXPECT_FALSE(store.contains("Never")) << "quit ends the run at once";
    // Guards the back() below, which is undefined on an empty trace.
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back()["ev"], "quit");
}

TEST(RunnerE2E, ScriptFromStdinAndUntilEndTheRun) {
    fs::path data = TempDir("stdin");
    // The wait would last 100 s of game time, so an end at 2 s (40 frames of 0.05 s) can come only
    // from --until.
    std::string script = "store int X 7\nwait 100\n";
    Result r = RunGame(Headless(data, {"--script", "-", "--until", "2", "--dt", "0.05"}), {}, &script);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("store", {{"key", "X"}}).size(), 1u);
    EXPECT_NEAR(r.trace.back()["t"].get<double>(), 2.0, 1e-6);
}

TEST(RunnerE2E, SameSeedScriptAndClockGiveTheSameTrace) {
    auto once = [] {
        Result r = RunGame(
            Headless(TempDir("det"), {"--seed", "42", "--script", ScriptPath("clock_and_waits.script")}));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a lambda that returns the trace.
        EXPECT_EQ(r.code, 0) << r.err;
        return r.trace;
    };
    // Whole traces are compared, frame numbers and times included, so wall-clock time or unseeded
    // chance leaking into an event breaks the equality.
    EXPECT_EQ(once(), once());
}

TEST(RunnerE2E, BadInputStopsWithCode2AndSaysWhere) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"frames 1\nwiat 2\n", {}, "line 2"},
        {"frames 1\ntap NoSuchButton\n", {}, "line 2: no active, interactable control named 'NoSuchButton'"},
        {"call nonsense 1\n", {}, "line 1: unknown console command 'nonsense'"},
        {"wait-for scene name=Nowhere 0.5\n", {}, "line 1: wait-for scene timed out"},
        {"", {"--no-such-option"}, "no-such-option"},
        {"", {"--clock", "yesterday"}, "--clock"},
        {"", {"--dt", "0"}, "--dt"},
        {"", {"--dt", "nan"}, "--dt takes seconds from"},
        {"", {"--seed", "-1"}, "--seed takes a whole number"},
        {"", {"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {"", {"--scene", ""}, "--scene takes a scene name"},
        {"", {"--scene", "Atlantis"}, "Atlantis"},
        {"call clock 5\n", {}, "line 1: call clock +SECONDS: takes +SECONDS"},
        {"call clock +-5\n", {}, "line 1: call clock +SECONDS: takes +SECONDS"},
        {"call clock +1e300\n", {}, "line 1: call clock +SECONDS: the clock would pass the year 9999"},
        {"call scene Atlantis\n",
         {},
         "line 1: call scene NAME: no scene named \"Atlantis\" (scenes: Empty, "},
        // The pop-up's buttons stay in the scene at scale 0 once it has closed.
        {"frames 2\ncall popup yesNo insufficentCoins\nwait 0.5\ntap yesBtn\nwait 0.5\ntap yesBtn\n",
         {},
         "line 6: the control 'yesBtn' cannot be pressed now: it is scaled to zero by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 100));
        fs::path dir = TempDir("bad");
        fs::path script = dir / "s.script";
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the game opens it.
        std::ofstream(script) << c.script;
        std::vector<std::string> args = c.args;
        // The fixed options go in front of the case's own. Headless() would not fit here, as it
        // already passes --scene and --clock, which some rows give a bad value.
        args.insert(args.begin(),
                    {"--headless", "--data-dir", (dir / "data").string(), "--script", script.string()});
        Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << c.script << " / " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(RunnerE2E, EveryUnreadableScriptIsABadOptionWithItsReason) {
    fs::path dir = TempDir("unreadable");
    // The two paths fail with different system errors, and the message must carry the matching
    // one; "No such file" is the start of the system's longer text.
    for (const auto& [path, reason] : std::vector<std::pair<fs::path, std::string>>{
             {dir, "Is a directory"}, {dir / "none", "No such file"}}) {
        Result r = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--script", path.string()});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("cannot read the script " + path.string() + ": " + reason), std::string::npos)
            << r.err;
    }
}

// Each message says what happened, once and at a length a terminal shows.
TEST(RunnerE2E, ErrorsAreSaidOnceAndNameTheirCause) {
    fs::path dir = TempDir("messages");
    // One line of five million bytes with no line break. The message may quote only its beginning
    // and must give the size instead, which is what keeps it under 400 bytes.
    const std::string line(5'000'000, 'x');
    Result longLine = RunGame({"--headless", "--data-dir", (dir / "a").string(), "--script", "-"}, {}, &line);
    EXPECT_EQ(longLine.code, 2);
    EXPECT_LT(longLine.err.size(), 400u);
    EXPECT_NE(longLine.err.find("line 1: unknown command (\"xxxx"), std::string::npos) << longLine.err;
    EXPECT_NE(longLine.err.find("(5000000 bytes)"), std::string::npos) << longLine.err;

    // The variable points at a directory that does not exist. The message must name both the
    // variable and its value, and must not bring up an option that has nothing to do with the
    // cause.
    Result content = RunGame({"--headless", "--data-dir", (dir / "b").string(), "--until", "0"},
                             {"REDLINE_CONTENT_DIR=" + (dir / "nowhere").string()});
    EXPECT_EQ(content.code, 2);
    EXPECT_NE(content.err.find("REDLINE_CONTENT_DIR is \"" + (dir / "nowhere").string() + "\""),
              std::string::npos)
        << content.err;
    EXPECT_EQ(content.err.find("--set-deploy"), std::string::npos) << content.err;

    // The frame's commit fails for a store that may not grow (RLIMIT_FSIZE: a full disk for root too).
    // This process ignores SIGXFSZ for its own writes while the limit holds; the game starts with the
    // signal at its default (the harness's spawn) and ignores it itself.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
    // process may raise its soft limit again only up to the hard one.
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    // The script is written before the limit holds; the child inherits it.
    const fs::path script = dir / "big.script";
    // A value of 200,000 bytes cannot fit in a store file held to 65,536.
    std::ofstream(script) << "frames 1\nstore str Big " << std::string(200'000, 'b') << "\nframes 1\n";
    setrlimit(RLIMIT_FSIZE, &small);
    // The trace goes to /dev/null because the limit applies to regular files: a trace holding the
    // big value would hit it too and blur which write failed.
    Result full = RunGame({"--headless", "--data-dir", (dir / "c").string(), "--scene", "Empty", "--script",
                           script.string(), "--trace", "/dev/null"});
    // Restored before the assertions below: an ASSERT that returned early would leave the rest of
    // the test process, and the games it starts, under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(full.code, 3);
    const std::string what = "cannot write store";
    const auto first = full.err.find(what);
    ASSERT_NE(first, std::string::npos) << full.err;
    // Searching again from one past the first match finds a second copy of the message, if there
    // is one.
    EXPECT_EQ(full.err.find(what, first + 1), std::string::npos) << "said twice: " << full.err;
}

TEST(RunnerE2E, EveryCommandTakesEffectBeforeTheNextOne) {
    // The empty third element is the place of the data directory. play() copies the list and fills
    // it in for each run.
    const std::vector<std::string> shell{"--headless", "--data-dir", "", "--scene",
                                         "ShellDemo",  "--script",   "-"};
    auto play = [&](const std::string& script) {
        auto args = shell;
        args[2] = TempDir("order").string();
        return RunGame(args, {}, &script);
    };
    // The tap switches the sound off before the call plays its click.
    std::string tapThenCall = "frames 2\ntap SoundOnOff\ncall sound ButtonClick\nframes 1\n";
    Result r = play(tapThenCall);
    ASSERT_EQ(r.code, 0) << r.err;
    auto clicks = r.Events("sound", {{"name", "ButtonClick"}});
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back()["volume"], 0) << "the scripted click comes after the switch";
    // Position in the trace, found by comparing whole events. Frame numbers would not do, since
    // two commands can run within the same frame.
    auto at = [&](const json& e) { return std::find(r.trace.begin(), r.trace.end(), e) - r.trace.begin(); };
    EXPECT_GT(at(clicks.back()), at(r.Events("tap", {{"obj", "SoundOnOff"}}).at(0)));

    // The scene is loaded before the next command looks for its controls.
    std::string sceneThenTap = "call scene InGames\ntap TapToPlay\nframes 1\n";
    // There is no "frames" or "wait" between the two commands, so the tap succeeds only if the
    // scene change has finished by then.
    r = play(sceneThenTap);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("tap", {{"obj", "TapToPlay"}}).size(), 1u);
}

TEST(RunnerE2E, WaitForLimitsPastTheClocksRangeWaitForGood) {
    for (const char* limit : {"1e10", "1e300"}) {
        // A limit that wrapped or overflowed could lie in the past and time the wait out at once,
        // which ends a run with code 2. Code 0 at 0.5 s shows that --until ended it, and the
        // tolerance of 0.02 covers one frame of 1/60 s.
        std::string script = std::string("wait-for nothing ") + limit + "\n";
        Result r = RunGame(Headless(TempDir("forever"), {"--script", "-", "--until", "0.5"}), {}, &script);
        EXPECT_EQ(r.code, 0) << limit << ": " << r.err;
        EXPECT_NEAR(r.trace.back()["t"].get<double>(), 0.5, 0.02) << limit;
    }
}

// SIGINT and SIGTERM end a run that waits for good within a frame; its writes are kept.
TEST(RunnerE2E, StopSignalsEndTheRunAndKeepItsWrites) {
    // The expected codes follow the shell's convention of 128 plus the signal number: 128 + 2 for
    // SIGINT, 128 + 15 for SIGTERM.
    for (auto [sig, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        fs::path data = TempDir("signal");
        fs::path script = data / "s.script";
        std::ofstream(script) << "store int A 1\nframes 1\nstore int B 2\nwait-for nothing 1000\n";
        // Spawn returns while the game is still running, so this test has to reap the child on
        // every path past the pid check.
        int pid = Spawn(Headless(data, {"--script", script.string(), "--trace", (data / "trace").string()}),
                        data / "out", data / "err");
        ASSERT_GT(pid, 0);
        // Until the run is under way: B is in the trace.
        auto started = std::chrono::steady_clock::now();
        // The file is read while the game writes to it, so an entry may not be a whole object yet;
        // value() throws on anything but an object, hence the check first.
        auto traced = [&] {
            for (auto& e : ReadTrace(data / "trace"))
                if (e.is_object() && e.value("key", "") == "B") return true;
            return false;
        };
        // Gives up after 20 s and sends the signal anyway; the checks on B below then show what
        // went wrong.
        while (!traced() && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, sig);
        int status = 0;
        // Polls for about 5 s at most. waitpid returns 0 while the child runs; once it returns the
        // pid, the child is reaped and status is filled in.
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After a normal end the child is already reaped, so this call returns -1 and leaves
        // status alone. Only a child still running gives 0; it is killed and reaped, so that it
        // does not outlive the test, and the loop goes on to the other signal.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "signal " << sig << " did not end the run";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), code) << sig;
        EXPECT_EQ(ReadTrace(data / "trace").back()["ev"], "quit") << sig;
        // A second run on the same directory that ends at time 0, just to dump what the stopped
        // run left on disk.
        Result after = RunGame(Headless(data, {"--until", "0", "--dump-store"}));
        ASSERT_EQ(after.code, 0) << after.err;
        json store = json::parse(after.out);
        EXPECT_EQ(store["A"], 1);
        EXPECT_EQ(store["B"], 2);
    }
}

// While the configuration request is in flight, headless frames keep to the wall clock, so its
// reply lands at the game time it would in the window, whatever the machine's speed.
TEST(RunnerE2E, AReplyLandsAtTheGameTimeItWouldInTheWindow) {
    fs::path root = TempDir("server");
    fs::copy_file(fs::path(REDLINE_SOURCE_DIR) / "content/defaultServerData.txt", root / "config.txt");
    fs::create_directories(root / "images");
    testsupport::DevServer server;
    // The server holds its reply back for a second, which makes the request long enough to measure
    // against the game clock.
    ASSERT_TRUE(server.Start(root, {"--delay", "1"}));
    std::string script = "wait-for config 30\n";
    Result r = RunGame(Headless(TempDir("paced"),
                                {"--script", "-", "--set-deploy", "xmlUrlAndroid=" + server.Url("/config")}),
                       {"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"}, &script);
    ASSERT_EQ(r.code, 0) << r.err;
    auto config = r.Events("config");
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0]["source"], "server");
    const double t = config[0]["t"].get<double>();
    // The lower bound shows that the delayed reply was waited for. Frames running unpaced would
    // pile up far more than 2.5 s of game time during one second of real time.
    EXPECT_GT(t, 0.9);
    EXPECT_LT(t, 2.5) << "frames ran ahead of the network";
}

TEST(RunnerE2E, TheConsoleMovesTheDeviceClockAndLoadsScenes) {
    fs::path data = TempDir("console");
    std::string script =
        "frames 1\ncall clock +90061.5\nframes 1\ncall clock +0\ncall scene ShellDemo\nframes 2\n"
        "call controls\n";
    Result r = RunGame(Headless(data, {"--script", "-"}), {}, &script);
    ASSERT_EQ(r.code, 0) << r.err;
    auto moved = r.Events("log");
    // Keeps the log lines that begin with "device clock"; rfind with position 0 tests for a
    // prefix.
    std::erase_if(moved,
                  [](const json& e) { return e["msg"].get<std::string>().rfind("device clock", 0) != 0; });
    ASSERT_EQ(moved.size(), 2u);
    // 2 frames of 1/60 s after 19:05:09, plus a day, an hour, a minute and 1.5 s.
    EXPECT_EQ(moved[0]["msg"], "device clock moved forward 90061.5 s: now 2026-12-24 20:06:10");
    // One frame later the time is about 20:06:10.55, so the shown second is unchanged.
    EXPECT_EQ(moved[1]["msg"], "device clock moved forward 0 s: now 2026-12-24 20:06:10");
    // Five frames: one before the script starts, then 1 + 1 + 2 from its "frames" commands. The
    // day added to the device clock does not show here.
    EXPECT_NEAR(r.trace.back()["t"].get<double>(), 5.0 / 60.0, 1e-9) << "the game clock does not jump";
    auto scenes = r.Events("scene");
    // The first is the "Empty" scene the run starts in, the second the one the script asks for.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "ShellDemo");
    EXPECT_EQ(scenes[1]["f"], 4) << "loaded at the end of the next frame, as the game loads scenes";
    EXPECT_EQ(r.Events("controls").at(0)["names"],
              json({"SoundOnOff", "VibrateOnOff", "QualityLow", "QualityMedium", "QualityHigh", "OnHandling",
                    "SubscribeNow", "onclosesettings"}));
}

TEST(RunnerE2E, StoreThatCannotBeWrittenExitsWithCode3) {
    fs::path dir = TempDir("ro");
    // A regular file stands where a parent directory is needed, so creating the data directory
    // fails even for root, whom permission bits would not stop.
    std::ofstream(dir / "plain-file") << "x";
    Result r =
        RunGame({"--headless", "--data-dir", (dir / "plain-file" / "data").string(), "--until", "0.1"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
}

TEST(RunnerE2E, CorruptStoreIsSetAsideAndAFreshOneStarts) {
    fs::path data = TempDir("corrupt");
    const std::string garbage = "this is not a profile store\n\x01\x02\x03";
    std::ofstream(data / "profile.db", std::ios::binary) << garbage;
    Result r = RunGame(Headless(data, {"--script", ScriptPath("first_run.script"), "--dump-store"}));
    ASSERT_EQ(r.code, 0) << r.err;
    int aside = 0;
    for (auto& f : fs::directory_iterator(data)) {
        std::string name = f.path().filename().string();
        // Only the prefix is matched, as the rest of the name is not fixed.
        if (name.rfind("profile.db.corrupt-", 0) != 0) continue;
        ++aside;
        std::ifstream in(f.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The damaged file must be kept byte for byte, so that its contents can still be
        // recovered.
        EXPECT_EQ(bytes, garbage);
    }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(json::parse(r.out)["FirstTime"], 1) << "a fresh profile ran its first-run setup";
    bool logged = false;
    for (auto& e : r.Events("log"))
        logged |= e["msg"].get<std::string>().find("corrupt") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The profile survives a kill at any moment: every frame's writes but the current frame's are kept.
TEST(RunnerE2E, KillAtRandomMomentsLosesAtMostTheCurrentFrame) {
    // 10,000 stores at ten a frame make 1,000 frames that store something. Key k<i> holds the
    // value i, so the dump alone shows which writes arrived and whether they are the right ones.
    constexpr int kWrites = 10000, kPerFrame = 10;
    fs::path dir = TempDir("kill");
    fs::path script = dir / "writes.script";
    {
        std::ofstream s(script);
        for (int i = 0; i < kWrites; ++i) {
            s << "store int k" << i << " " << i << "\n";
            // Ends the frame after i = 9, 19, 29 and so on, so each commit covers ten consecutive
            // numbers.
            if (i % kPerFrame == kPerFrame - 1) s << "frames 1\n";
        }
    }
    auto args = [&](const fs::path& data) {
        return std::vector<std::string>{"--headless",    "--data-dir", data.string(),
                                        "--scene",       "Empty",      "--script",
                                        script.string(), "--trace",    (data / "trace").string()};
    };
    // How long a whole run takes on this machine, so the kills spread over all of it.
    auto t0 = std::chrono::steady_clock::now();
    {
        fs::path data = dir / "full";
        fs::create_directories(data);
        Result r = RunGame(args(data));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const auto full = std::chrono::steady_clock::now() - t0;
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 20; ++round) {
        fs::path data = dir / ("k" + std::to_string(round));
        fs::create_directories(data);
        // Between 5% and 100% of the measured run, process start included. Multiplying by a double
        // gives a fractional duration, which sleep_for accepts.
        auto delay = std::chrono::duration_cast<std::chrono::microseconds>(full) *
                     std::uniform_real_distribution<double>(0.05, 1.0)(rng);
        int pid = Spawn(args(data), data / "out", data / "err");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        // SIGKILL cannot be caught, so the game gets no chance to flush or close its store.
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the process is gone, so that nothing still writes to the trace or holds the
        // store when they are read.
        waitpid(pid, &status, 0);

        // The trace is written as it happens: the last frame it shows store writes for may not be
        // committed, but every frame before it must be.
        auto trace = ReadTrace(data / "trace");
        long long lastFrame = -1;
        std::vector<std::pair<long long, int>> writes;  // frame, value
        for (auto& e : trace) {
            // The kill can cut the last entry short, so the type is checked before value(), which
            // would throw. The prefix leaves out stores of other keys.
            if (!e.is_object() || e.value("ev", "") != "store" || e.value("key", "").rfind("k", 0) != 0)
                continue;
            writes.emplace_back(e["f"].get<long long>(), e["int"].get<int>());
            lastFrame = std::max(lastFrame, writes.back().first);
        }

        // Read the store back through the game itself.
        Result after = RunGame(
            {"--headless", "--data-dir", data.string(), "--scene", "Empty", "--until", "0", "--dump-store"});
        ASSERT_EQ(after.code, 0) << "round " << round << ": " << after.err;
        json store = json::parse(after.out);
        int present = 0;
        // Counts the surviving keys wherever they lie. The loop below then requires k0 to
        // k(present - 1), so together they prove an unbroken run from the start: 4,230 keys must
        // be exactly k0 to k4229.
        for (int i = 0; i < kWrites; ++i) present += store.contains("k" + std::to_string(i));
        for (int i = 0; i < present; ++i) {
            ASSERT_EQ(store.value("k" + std::to_string(i), -1), i) << "round " << round << ": a gap at " << i;
        }
        // A count of 4,237 would mean that seven writes of a frame were kept without the other
        // three.
        EXPECT_EQ(present % kPerFrame, 0) << "round " << round << ": a frame was committed in part";
        for (auto& [frame, value] : writes) {
            // Writes of the last traced frame are exempt, since the kill may have come between
            // tracing and commit. With 4,230 keys present, value 4,230 may be missing only if it
            // belongs to that frame. A kill before the first store leaves this loop nothing to
            // check.
            if (frame < lastFrame) {
                ASSERT_LT(value, present) << "round " << round << ": lost frame " << frame;
            }
        }
    }
}

}  // namespace
