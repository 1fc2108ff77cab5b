// The whole game against hostile servers: redline --headless starts at the splash as a new player,
// consents and reaches the game scene while redline-devserver misbehaves in every way it knows, as
// the configuration server or as the server of the pictures the shipped configuration names. Every
// run must start on the shipped configuration, no frame may wait on the network for more than 5 ms
// (the `netwait` figure of the trace), and nothing may be written outside the profile's folder: the
// game runs with HOME, the XDG folders, TMPDIR and its working folder in an empty tree of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

constexpr double kMaxFrameWaitMs = 5;

// An empty home for one run: where a desktop program could write anything at all.
struct Home {
    fs::path root = TempDir("home");
    std::vector<std::string> Env() const {
        std::vector<std::string> env{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};
        for (const char* dir : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "cwd"}) {
            fs::create_directories(root / dir);
            if (std::string(dir) != "cwd") env.push_back(std::string(dir) + "=" + (root / dir).string());
        }
        return env;
    }
    fs::path Profile() const { return root / "XDG_DATA_HOME" / "redline"; }
    // Every file and folder the run left outside the profile's folder.
    std::vector<std::string> Strays() const {
        std::vector<std::string> out;
        const fs::path profile = Profile();
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const fs::path p = e.path();
            const auto rel = p.lexically_relative(profile);
            const bool inProfile = !rel.empty() && *rel.begin() != "..";
            const bool ancestor = p == profile.parent_path() || p == profile;
            const bool given = e.is_directory() && p.parent_path() == root;  // the folders made above
            if (!inProfile && !ancestor && !given) out.push_back(p.lexically_relative(root).string());
        }
        return out;
    }
    ~Home() { fs::remove_all(root); }
};

// A new player's start: the splash, consent, the game scene and a few seconds in it.
const char* kStart =
    "wait-for scene name=SignInPage 30\n"
    "frames 2\n"
    "tap Continue\n"
    "wait-for scene name=InGames 30\n"
    "wait 3\n";

struct Outcome {
    std::string name;
    Result result;
    std::vector<std::string> strays;
    bool profileWritten = false;
};

struct Case {
    const char* name;
    bool up;                          // false: nothing listens
    std::vector<std::string> faults;  // the server's fault options
    std::string scheme = "http";
    // The server serves the pictures only (the configuration's address has nothing listening), and
    // every download fails with this error.
    std::string pictures = "";
};

// One hostile server (or none) serving as the configuration and the picture server, or as the
// picture server only, and one start of the game against it.
Outcome Start(const Case& c) {
    Outcome o{.name = c.name};
    const fs::path serverRoot = TempDir("hostile-server");
    fs::create_directories(serverRoot / "images");
    std::ifstream shipped(fs::path(REDLINE_SOURCE_DIR) / "content/defaultServerData.txt", std::ios::binary);
    std::ofstream(serverRoot / "config.txt", std::ios::binary) << shipped.rdbuf();
    testsupport::DevServer server;
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort());
    std::string base = nowhere;
    if (c.up) {
        if (!server.Start(serverRoot, c.faults)) {
            o.result.err = "the server did not start";
            return o;
        }
        base = server.Url("", c.scheme);
    }
    const std::string config = (c.pictures.empty() ? base : nowhere) + "/config";
    Home home;
    const std::string script = kStart;
    o.result =
        RunGame({"--headless", "--scene", "Splash", "--netwait", "--http-timeouts", "1,2,1", "--set-deploy",
                 "xmlUrlAndroid=" + config, "--set-deploy", "imagePathUrl=" + base + "/", "--script", "-"},
                home.Env(), &script, home.root / "cwd");
    o.strays = home.Strays();
    o.profileWritten = fs::exists(home.Profile() / "profile.db");
    fs::remove_all(serverRoot);
    return o;
}

double Field(const Result& r, const char* ev, const char* key) {
    const auto events = r.Events(ev);
    return events.empty() ? -1 : events.back().value(key, -1.0);
}

TEST(HostileServersE2E, TheGameStartsOnTheShippedConfigurationWithoutWaitingOrStrayWrites) {
    const std::vector<Case> cases = {
        {"nothing listening", false, {}},
        {"status 500", true, {"--status", "500"}},
        {"status 404", true, {"--status", "404"}},
        {"40 s before the reply", true, {"--delay", "40"}},
        {"the connection dropped", true, {"--drop"}},
        {"random bytes", true, {"--garbage", "4096"}},
        {"a body that never ends", true, {"--endless"}},
        {"a drip of 300 bytes a second", true, {"--drip", "300"}},
        {"a redirect loop", true, {"--redirect-loop"}},
        {"a redirect to file:", true, {"--redirect", "file:///etc/passwd"}},
        {"a redirect to a scheme of its own", true, {"--redirect", "gopher://127.0.0.1/x"}},
        {"an untrusted certificate", true, {"--tls"}, "https"},
        {"a web page with status 200", true, {"--html"}},
        {"100 MB without a length", true, {"--huge", "104857600"}},
        // The configuration is the shipped one, and every picture it names is hostile.
        {"pictures that claim 60000 x 60000 pixels", true, {"--picture", "giant"}, "http", "too large"},
        {"JPEG pictures that claim 60000 x 60000 pixels",
         true,
         {"--picture", "giant-jpeg"},
         "http",
         "too large"},
        {"pictures that are web pages", true, {"--picture", "text"}, "http", "not a picture"},
        {"pictures of 100 MB without a length", true, {"--huge", "104857600"}, "http", "too large"},
    };
    std::vector<std::future<Outcome>> runs;
    for (const Case& c : cases) runs.push_back(std::async(std::launch::async, Start, c));
    double worst = 0;
    long long frames = 0, preempted = 0;
    std::size_t downloads = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Outcome o = runs[i].get();
        const Case& c = cases[i];
        SCOPED_TRACE(o.name);
        const Result& r = o.result;
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.Events("config").size(), 1u);
        EXPECT_EQ(r.Events("config", {{"source", "fallback"}}).size(), 1u);
        EXPECT_EQ(r.Events("scene", {{"name", "InGames"}}).size(), 1u) << "the game scene came up";
        const double wait = Field(r, "netwait", "maxms");
        EXPECT_GE(wait, 0) << "the run measured its frames' waits";
        EXPECT_LE(wait, kMaxFrameWaitMs) << "a frame waited on the network";
        EXPECT_GT(Field(r, "netwait", "frames"), 0);
        worst = std::max(worst, wait);
        frames += static_cast<long long>(Field(r, "netwait", "frames"));
        preempted += static_cast<long long>(Field(r, "netwait", "preempted"));
        if (!c.pictures.empty()) {
            const auto tried = r.Events("download");
            EXPECT_GE(tried.size(), 3u) << "the shipped configuration's pictures were asked for";
            for (const auto& d : tried) EXPECT_EQ(d.value("error", ""), c.pictures) << d;
            downloads += tried.size();
        }
        EXPECT_TRUE(o.profileWritten) << "the profile is where it belongs";
        EXPECT_TRUE(o.strays.empty()) << "written outside the profile: " << o.strays.front();
    }
    std::printf(
        "hostile servers: %zu starts, %zu hostile pictures refused, the longest wait of a frame on the "
        "network %.3f ms (%lld frames with requests, %lld of them preempted and counted by processor "
        "time)\n",
        cases.size(), downloads, worst, frames, preempted);
}

}  // namespace
