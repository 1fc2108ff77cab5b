// The game against the maker's console and against nginx serving the console's export: the first
// start fetches the configuration (source server, with its ETag), the next one is answered 304 and
// plays on the kept text (source cache), an unreachable server leaves the kept text, else the
// shipped one. And the console's database after a kill -9 in the middle of publishing.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"
#include "tests/support/servers.h"

namespace e2e {
namespace {

using nlohmann::json;
using testsupport::ConsoleProcess;
using testsupport::NginxProcess;

const std::vector<std::string> kLoopback{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Shipped() {
    return Slurp(fs::path(REDLINE_SOURCE_DIR) / "content/defaultServerData.txt");
}

std::string Token(const fs::path& data) {
    std::string t = Slurp(data / "token");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

// One run of the framework alone against `base` (the configuration at base + "/config", the
// pictures at base + "/"), with the profile in `profile`.
Result Play(const std::string& base, const fs::path& profile, std::vector<std::string> more = {},
            const std::string& script = "wait-for config 20\nframes 3\n") {
    std::vector<std::string> args{"--headless",
                                  "--data-dir",
                                  profile.string(),
                                  "--scene",
                                  "Empty",
                                  "--script",
                                  "-",
                                  "--set-deploy",
                                  "xmlUrlAndroid=" + base + "/config",
                                  "--set-deploy",
                                  "imagePathUrl=" + base + "/"};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args, kLoopback, &script);
}

json Publish(const ConsoleProcess& console, const std::string& token, const std::string& text,
             const std::string& note) {
    httplib::Client c("127.0.0.1", console.port());
    auto r = c.Post("/api/publish", {{"Authorization", "Bearer " + token}},
                    json{{"text", text}, {"note", note}}.dump(), "application/json");
    if (!r || r->status != 200) return {};
    return json::parse(r->body);
}

std::string Changed() {
    std::string text = Shipped();
    text.replace(text.find("priority:Google;"), 16, "priority:Unity;");
    return text;
}

TEST(ConsoleE2E, TheGameFetchesThenRevalidatesAndPlaysOnItsKeptConfiguration) {
    const fs::path data = TempDir("console"), profile = TempDir("profile");
    ConsoleProcess console;
    ASSERT_TRUE(console.Start(data)) << console.output();
    EXPECT_NE(console.output().find("token: " + Token(data)), std::string::npos) << console.output();
    const json v2 = Publish(console, Token(data), Changed(), "Unity first");
    ASSERT_EQ(v2["version"], 2);
    const std::string base = console.Url("");

    Result first = Play(base, profile);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.Events("config").size(), 1u);
    EXPECT_EQ(first.Events("config")[0]["source"], "server");
    EXPECT_EQ(first.Events("config")[0]["etag"], v2["etag"]);
    EXPECT_EQ(first.Events("http", {{"url", base + "/config"}, {"status", 200}}).size(), 1u);
    EXPECT_EQ(first.Events("store", {{"key", "AdsConfigText"}, {"str", Changed()}}).size(), 1u);

    Result second = Play(base, profile);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.Events("http", {{"url", base + "/config"}, {"status", 304}}).size(), 1u);
    ASSERT_EQ(second.Events("config").size(), 1u);
    EXPECT_EQ(second.Events("config")[0]["source"], "cache");
    EXPECT_EQ(second.Events("config")[0]["etag"], v2["etag"]);
    EXPECT_TRUE(second.Events("store", {{"key", "AdsConfigText"}}).empty());  // nothing to write again

    // A newer version reaches the next start.
    const json v3 = Publish(console, Token(data), Shipped(), "back to Google first");
    Result third = Play(base, profile);
    EXPECT_EQ(third.Events("config", {{"source", "server"}, {"etag", v3["etag"]}}).size(), 1u);

    // The server gone: the kept text; without the cache setting: the shipped one.
    console.Stop();
    Result offline = Play(base, profile);
    EXPECT_EQ(offline.Events("config", {{"source", "cache"}, {"etag", v3["etag"]}}).size(), 1u);
    EXPECT_EQ(offline.Events("log", {{"msg", "using the kept configuration"}}).size(), 1u);
    Result uncached = Play(base, profile, {"--set-deploy", "configCache=false"});
    EXPECT_EQ(uncached.Events("config", {{"source", "fallback"}, {"etag", nullptr}}).size(), 1u);
    EXPECT_EQ(uncached.Events("log", {{"msg", "using the shipped configuration"}}).size(), 1u);
}

TEST(ConsoleE2E, NginxServesTheExportAsTheConsoleDoes) {
    const fs::path data = TempDir("console"), out = TempDir("export"), profile = TempDir("profile");
    fs::create_directories(data / "images");
    fs::copy_file(fs::path(REDLINE_SOURCE_DIR) / "tests/data/pictures/seed.jpg",
                  data / "images/nitrobike1.jpg");
    ConsoleProcess console;
    ASSERT_TRUE(console.Start(data)) << console.output();
    const json v2 = Publish(console, Token(data), Changed(), "Unity first");
    ASSERT_EQ(v2["version"], 2);
    console.Stop();

    const int port = testsupport::ClosedPort();
    std::string report;
    ASSERT_EQ(
        testsupport::RunProgram({testsupport::ToolBinary("redline-console").string(), "--data", data.string(),
                                 "export", out.string(), "--listen", "127.0.0.1:" + std::to_string(port)},
                                report),
        0)
        << report;
    EXPECT_EQ(Slurp(out / "configs/redline.txt"), Changed());
    NginxProcess nginx;
    std::string error;
    ASSERT_TRUE(nginx.Start(out, port, TempDir("nginx"), error)) << error;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    Result first =
        Play(base, profile, {}, "wait-for config 20\nwait-for download url=" + base + "/nitrobike1.jpg 20\n");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.Events("config", {{"source", "server"}, {"etag", v2["etag"]}}).size(), 1u);
    EXPECT_EQ(first.Events("download", {{"url", base + "/nitrobike1.jpg"}, {"ok", true}}).size(), 1u)
        << first.err;
    Result second = Play(base, profile);
    EXPECT_EQ(second.Events("http", {{"url", base + "/config"}, {"status", 304}}).size(), 1u);
    EXPECT_EQ(second.Events("config", {{"source", "cache"}, {"etag", v2["etag"]}}).size(), 1u);

    // An app id the export does not have is a 404, and the game runs on the shipped text.
    Result unknown = Play(base, TempDir("profile"), {"--set-deploy", "appId=nosuchgame"});
    EXPECT_EQ(unknown.Events("http", {{"url", base + "/config"}, {"status", 404}}).size(), 1u);
    EXPECT_EQ(unknown.Events("config", {{"source", "fallback"}}).size(), 1u);
    // The game's routes only: the configuration file is not reachable by its path, a GET of the
    // configuration route is refused.
    httplib::Client c("127.0.0.1", port);
    EXPECT_EQ(c.Get("/configs/redline.txt")->status, 404);
    EXPECT_EQ(c.Get("/config")->status, 403);
}

// `export OUT` on a folder with no version yet writes the shipped configuration as version 1, as
// the console would serve it; without --data the folder is the one `./x console` uses, and is named.
TEST(ConsoleE2E, ExportOfAFreshFolderWritesTheShippedVersionWithOrWithoutData) {
    const fs::path root = TempDir("default-data");
    struct Case {
        std::string name;
        std::vector<std::string> env, data;  // env: NAME=VALUE set for the run; data: the options
        fs::path folder;                     // where console.db must be
    };
    const std::vector<Case> cases{
        {"--data", {}, {"--data", (root / "given").string()}, root / "given"},
        {"REDLINE_CONSOLE_DATA",
         {"REDLINE_CONSOLE_DATA=" + (root / "env").string(), "XDG_DATA_HOME=" + (root / "xdg").string()},
         {},
         root / "env"},
        {"XDG_DATA_HOME",
         {"REDLINE_CONSOLE_DATA=", "XDG_DATA_HOME=" + (root / "xdg").string()},
         {},
         root / "xdg/redline-console"},
        {"HOME", {"REDLINE_CONSOLE_DATA=", "XDG_DATA_HOME="}, {}, root / "home/.local/share/redline-console"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = root / ("out-" + c.name);
        // The run's environment: this one's, with HOME moved under the test's folder.
        std::vector<std::string> args{
            "env", "-u", "REDLINE_CONSOLE_DATA", "-u", "XDG_DATA_HOME", "HOME=" + (root / "home").string()};
        args.insert(args.end(), c.env.begin(), c.env.end());
        args.push_back(testsupport::ToolBinary("redline-console").string());
        args.insert(args.end(), c.data.begin(), c.data.end());
        args.insert(args.end(), {"export", out.string()});
        std::string report;
        ASSERT_EQ(testsupport::RunProgram(args, report), 0) << report;
        EXPECT_TRUE(fs::exists(c.folder / "console.db")) << report;
        EXPECT_EQ(report.find("data: " + c.folder.string() + " (the default"),
                  c.data.empty() ? 0 : std::string::npos)
            << report;
        EXPECT_NE(report.find("configs/redline.txt: version 1 "), std::string::npos) << report;
        EXPECT_EQ(Slurp(out / "configs/redline.txt"), Shipped());
    }
}

// Publishes run without pause from several clients while the console is killed; the database opens
// again, every version it lists is whole (its text matches its ETag) and they are numbered 1..N.
TEST(ConsoleE2E, AKillDuringPublishingLeavesTheLastVersionWhole) {
    const fs::path data = TempDir("console");
    std::mt19937 rng(7);
    long long lastSeen = 1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ConsoleProcess console;
        ASSERT_TRUE(console.Start(data)) << console.output();
        std::atomic<bool> stop{false};
        std::atomic<int> published{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < 4; ++i)
            clients.emplace_back([&, i] {
                httplib::Client c("127.0.0.1", console.port());
                c.set_connection_timeout(1);
                c.set_read_timeout(1);
                for (int n = 0; !stop; ++n) {
                    std::string text = Shipped();
                    text.replace(0, 5, "sno:" + std::to_string(round * 100000 + i * 10000 + n));
                    if (Publish(console, Token(data), text, "burst").contains("version")) ++published;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 200));
        console.Stop(SIGKILL);
        stop = true;
        for (auto& t : clients) t.join();
        EXPECT_GT(published.load(), 0);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data / "console.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(db);

        ConsoleProcess again;
        ASSERT_TRUE(again.Start(data)) << again.output();
        httplib::Client c("127.0.0.1", again.port());
        const json versions = json::parse(c.Get("/api/versions")->body);
        ASSERT_FALSE(versions.empty());
        const long long last = versions[0]["version"];
        EXPECT_EQ(static_cast<long long>(versions.size()), last);  // 1..last, no gap
        EXPECT_GE(last, lastSeen + published.load());              // every answered publish is kept
        lastSeen = last;
        const json current = json::parse(c.Get("/api/config")->body);
        EXPECT_EQ(current["version"], last);
        const auto reply = c.Post("/config", "appid=redline", "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, current["text"]);
        // Whole: the published text with only its serial number changed.
        EXPECT_EQ(reply->body.substr(reply->body.find('#')), Shipped().substr(Shipped().find('#')));
        EXPECT_EQ(reply->get_header_value("ETag"), current["etag"]);
    }
}

}  // namespace
}  // namespace e2e
