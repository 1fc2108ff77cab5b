// The analytics events end to end: the game headless against redline-devserver's POST /events, the
// events read back from the server's events.db; a guest's events kept on the device; a full disk, a
// file-size limit and an unwritable file; ClickHouse and SQLite giving the dashboards the same figures.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

// The events of the list: every one a first session sends.
const std::vector<std::string> kStreamEvents = {
    "session_start", "consent",           "name_set",   "race_start", "race_end", "continue",
    "coins_earned",  "coins_spent",       "ad_request", "ad_fill",    "ad_show",  "ad_reward",
    "ad_revenue",    "notification_open", "review",     "share",      "crash"};

// One stored event. Within a session seq gives the order, and data holds the event's fields as
// JSON.
struct Row {
    std::string id, session, name;
    long long seq = 0;
    json data;
};

// Every row of the server's events.db, or those whose data has os = `os`.
std::vector<Row> ServerRows(const fs::path& db, const std::string& os = {}) {
    std::vector<Row> rows;
    sqlite3* h = nullptr;
    // SQLite usually hands out a handle even when opening fails, so it is closed on this path too;
    // closing a null one does nothing. The caller gets an empty list and fails on its count.
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return rows;
    }
    sqlite3_stmt* s = nullptr;
    // If the statement can't be prepared, for example because the table is not there, s stays
    // null: the loop is skipped, finalizing null does nothing, and the list comes back empty.
    sqlite3_prepare_v2(h, "SELECT id, session, seq, name, data FROM events ORDER BY session, seq", -1, &s,
                       nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        // Needs a column that is not NULL, since a std::string can't be built from a null pointer.
        auto text = [&](int c) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        };
        // The columns are read out of order (0, 1, 3, 2, 4) because the initializer follows the
        // fields of Row, where name stands before seq.
        Row r{text(0), text(1), text(3), sqlite3_column_int64(s, 2), json::parse(text(4))};
        // The tests start each run with its own --os text and use it here as a label to tell the
        // runs in one database apart. A row without the field counts as "" and does not match a
        // label.
        if (os.empty() || r.data.value("os", "") == os) rows.push_back(std::move(r));
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return rows;
}

std::map<std::string, int> CountByName(const std::vector<Row>& rows) {
    std::map<std::string, int> n;
    for (const Row& r : rows) ++n[r.name];
    return n;
}

std::map<std::string, int> CountByName(const std::vector<json>& analytics) {
    // The same tally over the game's trace. Both overloads return the same kind of map, so what
    // was logged and what was stored compare with ==; that covers names and numbers, not order or
    // fields.
    std::map<std::string, int> n;
    for (const json& e : analytics) ++n[e["name"].get<std::string>()];
    return n;
}

json Get(const testsupport::DevServer& server, const std::string& path) {
    // No answer, or a status other than 200, gives a null value, which then fails the caller's
    // comparison.
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get(path);
    return res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
}

std::vector<std::string> Lines(const fs::path& file) {
    // A last line without a line ending is returned like any other, which is what lets the tests
    // find a torn one.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Deploy(const testsupport::DevServer& server) {
    return "eventsUrl=" + server.Url("/events");
}

// A script of `n` progress events, a frame apart, then `wait` seconds.
fs::path ManyEventsScript(const fs::path& dir, int n, double wait = 0) {
    // For n = 2 the script is "call analytics progress 0", "frames 1", "call analytics progress
    // 1", "frames 1". The stream is closed on return, so the file is complete before a game reads
    // it.
    const fs::path script = dir / "many.script";
    std::ofstream out(script);
    for (int i = 0; i < n; ++i) out << "call analytics progress " << i << "\nframes 1\n";
    if (wait > 0) out << "wait " << wait << "\n";
    return script;
}

// A tmpfs of `kb` kilobytes at a fresh folder; empty when this machine lets nobody mount one.
struct Tmpfs {
    // Stays empty when mounting fails, which needs privileges many machines do not give; the test
    // then skips, and the destructor leaves the folder alone.
    fs::path dir;
    explicit Tmpfs(const std::string& name, int kb) {
        const fs::path d = TempDir(name);
        const std::string opts = "size=" + std::to_string(kb) + "k";
        if (mount("tmpfs", d.c_str(), "tmpfs", 0, opts.c_str()) == 0) dir = d;
    }
    void Resize(int kb) {
        const std::string opts = "size=" + std::to_string(kb) + "k";
        // A remount changes the size limit and keeps the files, so the profile written on the full
        // disk is still there afterwards.
        mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT, opts.c_str());
    }
    ~Tmpfs() {
        // A lazy unmount succeeds even while something still has a file open in there.
        if (!dir.empty()) umount2(dir.c_str(), MNT_DETACH);
    }
};

// A fixed time for the runs that pass --clock, so that what depends on the date does not change
// with the day the tests are run.
const char* kClock = "2026-12-01 10:00:00";

}  // namespace

// Plays a scripted first session and sets the server's table beside the game's own trace, first
// row by row, then by the number of each event, then by the fields inside them.
TEST(EventsE2E, AFirstSessionSendsEveryEventOnceToTheServer) {
    const fs::path root = TempDir("events-root"), data = TempDir("events-first");
    testsupport::DevServer server;
    ASSERT_TRUE(server.Start(root));
    // The run before died of a fatal signal: this start reports it.
    std::ofstream(data / "crash-report.txt") << "SIGSEGV (signal 11)\n  frame 0\n";
    // The value=0.012 given to the sandbox is the figure that the ad_revenue events must carry
    // further down.
    Result r = RunGame({"--headless", "--scene", "Splash", "--data-dir", data.string(), "--clock", kClock,
                        "--ads-sandbox", "value=0.012", "--set-deploy", Deploy(server), "--script",
                        ScriptPath("events_first_session.script").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto traced = r.Events("analytics");
    const auto rows = ServerRows(root / "events.db");
    // Everything the run logged reached the server, once: one session, seq 1..N without a gap.
    ASSERT_EQ(rows.size(), traced.size());
    std::set<std::string> sessions;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sessions.insert(rows[i].session);
        // Holds because the rows come sorted by session and then seq: with a single session, the
        // row at index i has seq i + 1. A lost event would leave a gap and shift all that follow.
        EXPECT_EQ(rows[i].seq, static_cast<long long>(i + 1));
        // Session "abc" and seq 3 make the id "abc-3".
        EXPECT_EQ(rows[i].id, rows[i].session + "-" + std::to_string(rows[i].seq));
        EXPECT_EQ(rows[i].name, traced[i]["name"]) << i;
        for (const char* common : {"app", "os", "consent", "player"})
            EXPECT_TRUE(rows[i].data.contains(common)) << rows[i].name << " has no " << common;
        EXPECT_NE(rows[i].data.value("player", ""), "Racer_07") << "the name never leaves the device";
    }
    EXPECT_EQ(sessions.size(), 1u);
    const auto n = CountByName(rows);
    // The count() guard turns a missing event into a 0 reported under its name, where at() alone
    // would throw.
    for (const std::string& name : kStreamEvents) EXPECT_GE(n.count(name) ? n.at(name) : 0, 1) << name;
    for (const char* once :
         {"session_start", "consent", "name_set", "continue", "coins_spent", "crash", "share"})
        EXPECT_EQ(n.at(once), 1) << once;
    EXPECT_EQ(n.at("race_start"), 2);
    EXPECT_EQ(n.at("race_end"), 2);

    // The fields the dashboards read.
    std::set<std::string> sources;
    for (const Row& row : rows) {
        // Gathered as a set, so it does not matter how often a source paid. The comparison after
        // the loop wants exactly these four, and a new source fails it as much as a missing one.
        if (row.name == "coins_earned") sources.insert(row.data["source"]);
        if (row.name == "race_end") {
            EXPECT_EQ(row.data["result"], "win");
        }
        if (row.name == "race_start") {
            EXPECT_EQ(row.data["handling"], "classic");
            EXPECT_TRUE(row.data["autoshift"].is_boolean());
        }
        if (row.name == "consent") {
            EXPECT_EQ(row.data["choice"], "accept");
        }
        if (row.name == "continue") {
            EXPECT_EQ(row.data["source"], "video");
        }
        if (row.name == "coins_spent") {
            EXPECT_EQ(row.data["item"], "engine");
            EXPECT_EQ(row.data["param_id"], 1) << "the car, under a name apart from the event's id";
        }
        // Failed fills are passed over; the lower bound on latency is asked only of those that
        // brought an ad.
        if (row.name == "ad_fill" && row.data["ok"] == true) {
            EXPECT_GE(row.data["latency_ms"].get<int>(), 900);
        }
        if (row.name == "ad_revenue") {
            EXPECT_EQ(row.data["value"], 0.012);
            EXPECT_EQ(row.data["currency"], "USD");
        }
        if (row.name == "crash") {
            // The first line of the crash report written above, without the frame that follows it.
            EXPECT_EQ(row.data["signal"], "SIGSEGV (signal 11)");
        }
    }
    EXPECT_EQ(sources, (std::set<std::string>{"daily", "race", "double", "share"}));
    // Before the terms were accepted the events said so; they left only after.
    EXPECT_EQ(rows[0].data["consent"], "unknown");
    // Each event carries the consent of the moment it was logged, so the first and the last row of
    // one session differ.
    EXPECT_EQ(rows.back().data["consent"], "accepted");
    const json stats = Get(server, "/events/stats");
    // The table can't show a repeat, because an event that comes twice is stored once. The
    // server's count of lines received can, so the two are compared.
    EXPECT_EQ(stats["lines"], rows.size()) << "no event was sent twice";
}

TEST(EventsE2E, AGuestsEventsStayOnTheDeviceUntilTheTermsAreAccepted) {
    // Both runs share this data folder, which carries the first run's events over to the second;
    // the --os labels "first" and "second" keep them apart on the server.
    const fs::path root = TempDir("guest-root"), data = TempDir("guest");
    testsupport::DevServer server;
    ASSERT_TRUE(server.Start(root));
    const std::string guest =
        "wait-for scene name=SignInPage 30\nframes 2\ntap OnGuest\nwait-for scene name=InGames 30\nwait 1.5\n"
        "call autoshift on\ntap TapToPlay\nwait-for finish car=You\nframes 3\ntap\nwait-for result "
        "page=complete\n"
        "wait 3\n";
    Result first = RunGame({"--headless", "--scene", "Splash", "--data-dir", data.string(), "--clock", kClock,
                            "--set-deploy", Deploy(server), "--os", "first", "--script", "-"},
                           {}, &guest);
    ASSERT_EQ(first.code, 0) << first.err;
    // Makes sure that there was something to send; otherwise the server's zero requests would
    // prove nothing.
    ASSERT_GE(first.Events("analytics").size(), 5u);
    EXPECT_EQ(Get(server, "/events/stats")["requests"], 0) << "nothing leaves the machine";
    EXPECT_TRUE(first.Events("http", {{"url", server.Url("/events")}}).empty());
    EXPECT_EQ(first.Events("analytics", {{"name", "consent"}, {"choice", "guest"}}).size(), 1u);

    // The next start asks a guest again; accepted, the first run's events go out with this one's.
    const std::string accept = "wait-for scene name=SignInPage 30\nframes 2\ntap Continue\nwait 4\n";
    Result second = RunGame({"--headless", "--scene", "Splash", "--data-dir", data.string(), "--clock",
                             kClock, "--set-deploy", Deploy(server), "--os", "second", "--script", "-"},
                            {}, &accept);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(CountByName(ServerRows(root / "events.db", "first")), CountByName(first.Events("analytics")));
    EXPECT_EQ(CountByName(ServerRows(root / "events.db", "second")), CountByName(second.Events("analytics")));
    // Sending the events later does not rewrite them: they keep the consent they were logged with.
    for (const Row& row : ServerRows(root / "events.db", "first"))
        EXPECT_NE(row.data["consent"], "accepted") << "they were logged while the player was a guest";
}

TEST(EventsE2E, AServerThatFailsGetsTheBatchAgainLaterAndCountsItOnce) {
    const fs::path root = TempDir("retry-root"), data = TempDir("retry");
    testsupport::DevServer failing;
    ASSERT_TRUE(failing.Start(root, {"--status", "500"}));
    // Stores the acceptance in a run of its own, so that the next run may send from its first
    // event.
    const std::string script = "store int IsAccepted 1\nframes 1\n";
    // Accepted in an earlier run: the events may leave from the start.
    Result setup = RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--script", "-"},
                           {}, &script);
    ASSERT_EQ(setup.code, 0) << setup.err;
    // Thirty events, then eight seconds, which is enough for the first retries of about one and
    // two seconds to fall inside the run.
    Result down = RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--set-deploy",
                           Deploy(failing), "--os", "down", "--script",
                           ManyEventsScript(TempDir("retry-script"), 30, 8).string()});
    ASSERT_EQ(down.code, 0) << down.err;
    const auto posts = down.Events("http", {{"url", failing.Url("/events")}, {"status", 500}});
    ASSERT_GE(posts.size(), 2u);
    // 1 s, then 2 s: the retries back off.
    if (posts.size() >= 3) {
        // Compares the gaps and not the exact times. Posts at 0, 1 and 3 seconds have gaps of 1
        // and 2, and the second must be the longer.
        EXPECT_GT(posts[2]["t"].get<double>() - posts[1]["t"].get<double>(),
                  posts[1]["t"].get<double>() - posts[0]["t"].get<double>());
    }
    const auto said = down.Events("log");
    int failures = 0;
    for (const json& l : said)
        failures += l["msg"].get<std::string>().find("sending events to") != std::string::npos;
    // One message for at least two failed posts, so a server that stays down does not fill the
    // log.
    EXPECT_EQ(failures, 1) << "said once";

    testsupport::DevServer up;
    // Another server on the same root but with its own address, so the waiting events must go to
    // the address of the present run and not to the one they first failed on.
    ASSERT_TRUE(up.Start(root));
    const std::string wait = "wait 3\n";
    Result again = RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--set-deploy",
                            Deploy(up), "--os", "up", "--script", "-"},
                           {}, &wait);
    ASSERT_EQ(again.code, 0) << again.err;
    // The events were sent by the run labelled "up" but still say "down", the label they were
    // logged under, and the tally must match with none lost or doubled.
    EXPECT_EQ(CountByName(ServerRows(root / "events.db", "down")), CountByName(down.Events("analytics")));
}

// The game is not told to ignore SIGXFSZ here: it does so itself.
TEST(EventsE2E, AFileSizeLimitIsAWriteErrorWithAReasonAndTheProfileStaysReadable) {
    const fs::path data = TempDir("fsize");
    const fs::path script = ManyEventsScript(TempDir("fsize-script"), 3000);
    // Forked by hand, since the signal's disposition has to be set in the child, just before the
    // game is started there.
    const int pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_DFL);  // whatever this process was told: the game starts at the default
        // The shell's exec puts prlimit, and then the game, in the place of the shell under the
        // same pid, so waitpid sees the game's own end, a fatal signal included. The limit is
        // 200,000 bytes for each file the game writes.
        const std::string cmd = "exec prlimit --fsize=200000 " + GameBinary().string() +
                                " --headless --scene Empty --data-dir " + data.string() + " --script " +
                                script.string() + " >" + (data / "out").string() + " 2>" +
                                (data / "err").string();
        // execl takes a variable number of arguments, so the closing null has to be passed as a
        // pointer.
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell could not be started. _exit skips the exit handlers and the
        // buffers copied from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Going over the limit raises SIGXFSZ, which kills a process that leaves it at the default. A
    // normal exit shows that the game turned it into a failed write.
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
    const std::string err = Slurp(data / "err");
    // Code 3 is how the game ends when its store cannot be written; the reason after it is the
    // system's own text for the error.
    EXPECT_EQ(WEXITSTATUS(status), 3) << err;
    EXPECT_NE(err.find("the profile store cannot be written"), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    // The write that hit the limit must leave no part of a line behind: a line is in the file
    // whole or not at all.
    for (const std::string& line : Lines(data / "analytics.jsonl"))
        EXPECT_TRUE(json::parse(line, nullptr, false).is_object()) << "a torn line: " << line;
    // Without the limit the profile opens as it was left, and its queue is still there.
    Result after = RunGame(
        {"--headless", "--scene", "Empty", "--data-dir", data.string(), "--until", "0", "--dump-store"});
    ASSERT_EQ(after.code, 0) << after.err;
    EXPECT_TRUE(json::parse(after.out, nullptr, false).is_object());
    // No file with "corrupt" in its name, so the profile was opened as it stood and not set aside
    // as damaged.
    for (const auto& f : fs::directory_iterator(data))
        EXPECT_EQ(f.path().filename().string().find("corrupt"), std::string::npos);
}

TEST(EventsE2E, AFullDiskIsSaidWithItsReasonAndTheQueueGoesOutWhenSpaceReturns) {
    Tmpfs disk("full-disk", 320);
    if (disk.dir.empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const fs::path root = TempDir("full-root");
    // A first run accepts the terms while there is room.
    const std::string accept = "store int IsAccepted 1\nframes 1\n";
    ASSERT_EQ(RunGame({"--headless", "--scene", "Empty", "--data-dir", disk.dir.string(), "--script", "-"},
                      {}, &accept)
                  .code,
              0);
    Result full = RunGame({"--headless", "--scene", "Empty", "--data-dir", disk.dir.string(), "--os", "full",
                           "--script", ManyEventsScript(TempDir("full-script"), 4000).string()});
    // Either the analytics file or the store meets the full disk first; both say why.
    ASSERT_TRUE(full.code == 0 || full.code == 3) << full.err;
    // The reason can turn up in two places: on standard error when the store fails, or in the
    // trace's log when the analytics file does. They are searched together, because either may
    // come first.
    const std::string said = full.err + json(full.trace).dump();
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << full.err;
    if (full.code == 3) {
        EXPECT_NE(full.err.find("the profile store cannot be written"), std::string::npos);
    }
    int cannot = 0;
    for (const json& l : full.Events("log"))
        cannot += l["msg"].get<std::string>().find("analytics: cannot write") != std::string::npos;
    // None is right as well, when the store met the full disk before the analytics file did.
    EXPECT_LE(cannot, 1) << "said once";
    for (const std::string& line : Lines(disk.dir / "analytics.jsonl"))
        EXPECT_TRUE(json::parse(line, nullptr, false).is_object()) << "a torn line: " << line;

    // Space returns: the profile opens, and every event of a committed frame goes out.
    disk.Resize(64 * 1024);
    testsupport::DevServer server;
    ASSERT_TRUE(server.Start(root));
    // Longer than the other waits, as up to 4000 events may be queued.
    const std::string wait = "wait 12\n";
    Result later = RunGame({"--headless", "--scene", "Empty", "--data-dir", disk.dir.string(), "--os",
                            "later", "--set-deploy", Deploy(server), "--script", "-"},
                           {}, &wait);
    ASSERT_EQ(later.code, 0) << later.err;
    const auto sent = ServerRows(root / "events.db", "full");
    const auto traced = full.Events("analytics");
    // The highest frame number in the trace; entries without one count as 0. It stands for the
    // frame in which the run ended or failed.
    long long lastFrame = 0;
    for (const json& e : full.trace) lastFrame = std::max(lastFrame, e.value("f", 0LL));
    // A script's command runs between frames, and its event is committed with the next frame: what
    // the trace shows two frames before the failed one was committed for sure.
    std::size_t committed = 0;
    // With 500 as the last frame the bound is 499, so events up to frame 498 are counted.
    for (const json& e : traced) committed += e["f"].get<long long>() < lastFrame - 1;
    // The lower bound depends on how the run ended: after a normal exit all traced events must
    // arrive, after a failed store at least the committed ones. Those of the last two frames may
    // go either way.
    EXPECT_GE(sent.size(), full.code == 0 ? traced.size() : committed);
    // The upper bound catches an event that was stored twice; the check after it keeps the test
    // from passing with both bounds at zero.
    EXPECT_LE(sent.size(), traced.size());
    EXPECT_GT(sent.size(), 0u);
}

TEST(EventsE2E, AnAnalyticsFileThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    const fs::path root = TempDir("unwritable-root"), data = TempDir("unwritable");
    // A folder under the file's name makes opening fail for every user, root included, which
    // taking away write permission would not do.
    fs::create_directories(data / "analytics.jsonl");  // no file can be made there
    testsupport::DevServer server;
    ASSERT_TRUE(server.Start(root));
    const std::string script = "store int IsAccepted 1\nframes 1\n";
    ASSERT_EQ(
        RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--script", "-"}, {}, &script)
            .code,
        0);
    Result r = RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--set-deploy",
                        Deploy(server), "--os", "unwritable", "--script",
                        ManyEventsScript(TempDir("unwritable-script"), 20, 3).string()});
    ASSERT_EQ(r.code, 0) << r.err;
    int said = 0;
    for (const json& l : r.Events("log"))
        said +=
            l["msg"].get<std::string>().find("analytics: cannot open " + (data / "analytics.jsonl").string() +
                                             " (Is a directory)") != std::string::npos;
    EXPECT_EQ(said, 1);
    // A second run gives what is still queued time to go out, so the comparison below does not
    // hang on how quickly the first one sent.
    const std::string wait = "wait 2\n";
    ASSERT_EQ(RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--set-deploy",
                       Deploy(server), "--script", "-"},
                      {}, &wait)
                  .code,
              0);
    // The server has all the events although the file never took one: what is sent comes from the
    // queue in the store, not from the analytics file.
    EXPECT_EQ(CountByName(ServerRows(root / "events.db", "unwritable")), CountByName(r.Events("analytics")));
}

TEST(EventsE2E, ATornLastLineIsCutAwayAtTheNextStart) {
    const fs::path data = TempDir("torn");
    // A whole line, then the start of another without a line ending. The fragment {"at":"20 is 9
    // characters long, the number the log message must give.
    std::ofstream(data / "analytics.jsonl")
        << "{\"at\":\"2026-12-01 10:00:00\",\"name\":\"progress\"}\n{\"at\":\"20";
    Result r = RunGame({"--headless", "--scene", "Empty", "--data-dir", data.string(), "--until", "0.1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("log", {{"msg", "analytics: cut a torn last line (9 bytes) from " +
                                           (data / "analytics.jsonl").string()}})
                  .size(),
              1u);
    const auto lines = Lines(data / "analytics.jsonl");
    // The whole line stays, and session_start stands on a line of its own. Had the fragment been
    // left, the new event would have been joined to it and neither could be read.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["name"], "progress");
    EXPECT_EQ(json::parse(lines[1])["name"], "session_start");
}
