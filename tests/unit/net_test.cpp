// The HTTP client against redline-devserver on 127.0.0.1, and the URL opener's rules.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/net/url_opener.h"
#include "tests/support/dev_server.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void WriteFile(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testsupport::ClosedPort;
using testsupport::DevServer;

const std::string kConfig = "ads=on\nbanner_every=3\n";
const std::string kAppId = "com.redline.game&v=2 beta";  // survives the trip only if the form is encoded

std::string Picture() {
    std::string p = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 300; ++i) p += static_cast<char>(i * 7);  // NUL bytes included
    return p;
}

class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loopback requests never go through a proxy the machine may have configured.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
    }

    void SetUp() override {
        Debug::SetEcho(false);
        Http::SetLimits({});
        char tmpl[] = "/tmp/redline-net-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "images");
        WriteFile(root_ / "config.txt", kConfig);
        WriteFile(root_ / "images" / "car.png", Picture());
        traceId_ = Trace::Subscribe([this](const TraceEvent& e) {
            if (e.ev == "http") http_.push_back(e);
            if (e.ev == "url") urls_.push_back(e);
            if (e.ev == "log") logs_.push_back(e);
        });
    }

    void TearDown() override {
        Http::Shutdown();
        Http::SetLimits({});
        Trace::Unsubscribe(traceId_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Polls like the frame loop until the request is done or `seconds` pass; times every Poll.
    double Await(const HttpRequest& r, double seconds = 10) {
        const auto start = Clock::now();
        while (!r.Done() && Since(start) < seconds) {
            const auto before = Clock::now();
            Http::Poll();
            slowestPoll_ = std::max(slowestPoll_, Since(before));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Since(start);
    }

    // Awaits one request and checks that its outcome, and only it, was traced.
    double AwaitTraced(const HttpRequest& r, const std::string& method, const std::string& url) {
        const size_t before = http_.size();
        const double t = Await(r);
        EXPECT_TRUE(r.Done()) << url;
        EXPECT_EQ(http_.size(), before + 1) << url;
        if (http_.size() == before + 1) ExpectTraced(http_.back(), method, url, *r.operator->());
        return t;
    }

    static void ExpectTraced(const TraceEvent& e, const std::string& method, const std::string& url,
                             const HttpResponse& r) {
        auto text = [&e](const char* key) {
            const TraceValue* v = e.Find(key);
            return v ? std::optional<std::string>(TraceValueText(*v)) : std::nullopt;
        };
        EXPECT_EQ(text("method"), method);
        EXPECT_EQ(text("url"), url);
        if (r.error.empty()) {
            EXPECT_EQ(text("status"), std::to_string(r.status));
            EXPECT_EQ(text("error"), std::nullopt);
        } else {
            EXPECT_EQ(text("error"), r.error);
            EXPECT_EQ(text("status"), std::nullopt);
        }
    }

    fs::path root_;
    int traceId_ = 0;
    std::vector<TraceEvent> http_, urls_, logs_;
    double slowestPoll_ = 0;
};

TEST_F(NetTest, ShippedLimitsAreTheDocumentedOnes) {
    const HttpLimits l = Http::Limits();
    EXPECT_EQ(l.connectMs, 10'000);
    EXPECT_EQ(l.totalMs, 30'000);
    EXPECT_EQ(l.lowSpeedBytesPerSec, 1024);
    EXPECT_EQ(l.lowSpeedSeconds, 15);
    EXPECT_EQ(l.maxRedirects, 3);
    EXPECT_EQ(l.textCap, 1u << 20);
    EXPECT_EQ(l.bytesCap, 8u << 20);
}

TEST_F(NetTest, ConfigPostAnswersOnlyTheRightAppId) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_, {"--appid", kAppId, "--config-path", "/v1/config"}));
    struct Row {
        Http::Fields fields;
        std::string path;
        long status;
    };
    const std::vector<Row> rows = {
        {{{"appid", kAppId}, {"lang", "en"}}, "/v1/config", 200},
        {{{"appid", "com.redline.game"}}, "/v1/config", 404},
        {{{"lang", "en"}}, "/v1/config", 404},
        {{{"appid", kAppId}}, "/config", 404},
    };
    for (const auto& row : rows) {
        const std::string url = s.Url(row.path);
        HttpRequest r = Http::PostForm(url, row.fields);
        AwaitTraced(r, "POST", url);
        EXPECT_TRUE(r->error.empty()) << r->error;
        EXPECT_EQ(r->status, row.status) << row.path;
        EXPECT_EQ(r->ok, row.status == 200);
        if (row.status == 200) {
            EXPECT_EQ(r->body, kConfig);
        }
    }
    EXPECT_EQ(Http::Pending(), 0);
}

TEST_F(NetTest, PicturesArriveByteForByte) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    HttpRequest r = Http::GetBytes(s.Url("/car.png"));
    EXPECT_FALSE(r.Done());
    EXPECT_EQ(Http::Pending(), 1);
    AwaitTraced(r, "GET", s.Url("/car.png"));
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, Picture());

    HttpRequest missing = Http::GetText(s.Url("/nothing.png"));
    AwaitTraced(missing, "GET", s.Url("/nothing.png"));
    EXPECT_FALSE(missing->ok);
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(missing->error.empty());
}

TEST_F(NetTest, PicturesAreServedByTheirExactNameOnly) {
    fs::create_directories(root_ / "images" / "sub");
    WriteFile(root_ / "images" / "sub" / "car.png", Picture());
    WriteFile(root_ / "images" / ".hidden", Picture());
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    const std::vector<std::pair<std::string, long>> rows = {
        {"/car.png", 200},       {"/Car.png", 404},         {"/car.PNG", 404},
        {"/car%2Epng", 404},     {"/car%2epng", 404},       {"/sub/car.png", 404},
        {"/sub%2Fcar.png", 404}, {"/..%2Fconfig.txt", 404}, {"/%2E%2E/config.txt", 404},
        {"/.hidden", 404},       {"/car.png%00", 404},      {"/", 404},
    };
    for (const auto& [path, status] : rows) {
        HttpRequest r = Http::GetBytes(s.Url(path));
        Await(r);
        EXPECT_EQ(r->status, status) << path;
        EXPECT_EQ(r->body == Picture(), status == 200) << path;
    }
}

TEST_F(NetTest, StatusOptionFailsEveryReply) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_, {"--status", "500"}));
    const std::vector<HttpRequest> rs = {Http::PostForm(s.Url("/config"), {{"appid", "x"}}),
                                         Http::GetBytes(s.Url("/car.png"))};
    for (const auto& r : rs) Await(r);
    ASSERT_EQ(http_.size(), 2u);
    for (const auto& r : rs) {
        EXPECT_TRUE(r.Done());
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, 500);
        EXPECT_TRUE(r->error.empty()) << r->error;
    }
    EXPECT_EQ(TraceValueText(*http_[0].Find("status")), "500");
}

TEST_F(NetTest, BrokenServersAreTransportErrors) {
    struct Row {
        std::vector<std::string> args;  // empty: nothing listens
        std::string error;
    };
    const std::vector<Row> rows = {
        {{"--drop"}, "empty reply"},
        {{"--garbage", "64"}, "bad reply"},
        {{}, "connection refused"},
    };
    for (const auto& row : rows) {
        DevServer s;
        std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/car.png";
        if (!row.args.empty()) {
            ASSERT_TRUE(s.Start(root_, row.args));
            url = s.Url("/car.png");
        }
        HttpRequest r = Http::GetBytes(url);
        const double t = AwaitTraced(r, "GET", url);
        EXPECT_EQ(r->error, row.error) << url;
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, 0);
        EXPECT_TRUE(r->body.empty());
        EXPECT_LT(t, 5) << "a broken server is no timeout";
    }
}

TEST_F(NetTest, SilentServersTimeOutWithoutBlockingAFrame) {
    struct Row {
        std::vector<std::string> args;
        HttpLimits limits;
    };
    HttpLimits total;  // the whole-request limit ends a reply that never starts
    total.totalMs = 1000;
    HttpLimits slow;  // the low-speed limit ends a trickle long before the whole-request limit
    slow.lowSpeedSeconds = 1;
    const std::vector<Row> rows = {{{"--delay", "8"}, total}, {{"--endless"}, slow}};
    for (const auto& row : rows) {
        DevServer s;
        ASSERT_TRUE(s.Start(root_, row.args));
        Http::SetLimits(row.limits);
        slowestPoll_ = 0;
        HttpRequest r = Http::GetText(s.Url("/car.png"));
        const double t = AwaitTraced(r, "GET", s.Url("/car.png"));
        EXPECT_EQ(r->error, "timeout") << row.args[0];
        EXPECT_GT(t, 0.8) << row.args[0];
        EXPECT_LT(t, 4.0) << row.args[0];
        EXPECT_LT(slowestPoll_, 0.25) << "Poll waited on the network";
        EXPECT_EQ(Http::Pending(), 0);
    }
}

TEST_F(NetTest, BodiesOverTheCapAreErrors) {
    WriteFile(root_ / "images" / "text-at-cap.txt", std::string(1u << 20, 'a'));
    WriteFile(root_ / "images" / "text-over-cap.txt", std::string((1u << 20) + 1, 'a'));
    WriteFile(root_ / "images" / "picture-over-cap.png", std::string((8u << 20) + 1, 'p'));
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    struct Row {
        bool bytes;
        std::string name;
        bool ok;
    };
    const std::vector<Row> rows = {
        {false, "text-at-cap.txt", true},
        {false, "text-over-cap.txt", false},
        {true, "text-over-cap.txt", true},
        {true, "picture-over-cap.png", false},
    };
    for (const auto& row : rows) {
        const std::string url = s.Url("/" + row.name);
        HttpRequest r = row.bytes ? Http::GetBytes(url) : Http::GetText(url);
        AwaitTraced(r, "GET", url);
        EXPECT_EQ(r->ok, row.ok) << row.name;
        EXPECT_EQ(r->error, row.ok ? "" : "too large") << row.name;
        if (!row.ok) {
            EXPECT_TRUE(r->body.empty());
        }
    }
}

TEST_F(NetTest, BodyWithoutALengthIsCountedAsItArrives) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_, {"--endless"}));  // chunked: no length to check up front
    HttpLimits l;
    l.textCap = 100;
    Http::SetLimits(l);
    HttpRequest r = Http::GetText(s.Url("/car.png"));
    const double t = AwaitTraced(r, "GET", s.Url("/car.png"));
    EXPECT_EQ(r->error, "too large");
    EXPECT_LT(t, 3);
}

TEST_F(NetTest, RedirectsAreFollowedAtMostThreeTimes) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    HttpRequest three = Http::GetBytes(s.Url("/redirect/3/car.png"));
    AwaitTraced(three, "GET", s.Url("/redirect/3/car.png"));
    EXPECT_TRUE(three->ok);
    EXPECT_EQ(three->body, Picture());

    HttpRequest four = Http::GetBytes(s.Url("/redirect/4/car.png"));
    AwaitTraced(four, "GET", s.Url("/redirect/4/car.png"));
    EXPECT_EQ(four->error, "too many redirects");
    EXPECT_FALSE(four->ok);
}

TEST_F(NetTest, OnlyHttpAndHttpsAreFetchedOrFollowed) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    // Redirect targets: each would be fetched (or hang) if the redirect were followed.
    for (const std::string& target :
         std::vector<std::string>{"ftp://" + closed + "/x", "file:///etc/hostname", "scp://" + closed + "/x",
                                  "dict://" + closed + "/x"}) {
        DevServer s;
        ASSERT_TRUE(s.Start(root_, {"--redirect", target}));
        HttpRequest r = Http::GetText(s.Url("/car.png"));
        AwaitTraced(r, "GET", s.Url("/car.png"));
        EXPECT_EQ(r->error, "protocol not allowed") << target;
        EXPECT_TRUE(r->body.empty()) << target;
    }
    // First URLs: refused before any transfer, completed by the next Poll like every other outcome.
    struct Row {
        std::string url;
        std::string error;
    };
    const std::vector<Row> rows = {{"ftp://" + closed + "/x", "protocol not allowed"},
                                   {"file:///etc/hostname", "protocol not allowed"},
                                   {"not a url", "bad url"},
                                   {"https://config.redline.invalid/ads", "unknown host"},
                                   {"http://CDN.Example.INVALID./x.png", "unknown host"}};
    for (const auto& row : rows) {
        HttpRequest r = Http::GetText(row.url);
        EXPECT_FALSE(r.Done());
        EXPECT_EQ(Http::Pending(), 1);
        Http::Poll();
        ASSERT_TRUE(r.Done()) << row.url;
        EXPECT_EQ(r->error, row.error) << row.url;
        ExpectTraced(http_.back(), "GET", row.url, *r.operator->());
    }
}

TEST_F(NetTest, CertificatesAreVerified) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_, {"--tls"}));  // self-signed
    HttpRequest r = Http::GetBytes(s.Url("/car.png", "https"));
    AwaitTraced(r, "GET", s.Url("/car.png", "https"));
    EXPECT_EQ(r->error, "certificate not trusted");
    EXPECT_TRUE(r->body.empty());
}

TEST_F(NetTest, CallbacksRunOnceFromPoll) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    int calls = 0;
    HttpResponse seen;
    HttpRequest r = Http::GetBytes(s.Url("/car.png"));
    r.OnDone([&](const HttpResponse& resp) {
        ++calls;
        seen = resp;
        EXPECT_TRUE(r.Done()) << "the handle reads as done in its own callback";
    });
    Await(r);
    for (int i = 0; i < 3; ++i) Http::Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.done && seen.ok);
    EXPECT_EQ(seen.body, Picture());

    int late = 0;
    r.OnDone([&](const HttpResponse& resp) { late += resp.ok ? 1 : 100; });
    EXPECT_EQ(late, 1) << "a callback given after completion runs at once";

    HttpRequest none;
    EXPECT_TRUE(none.Done());
    EXPECT_EQ(none->error, "no request");
}

TEST_F(NetTest, CancelAndShutdownEndRequestsWithoutCallbacks) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_, {"--delay", "8"}));
    int calls = 0;
    HttpRequest a = Http::GetText(s.Url("/a"));
    HttpRequest b = Http::PostForm(s.Url("/config"), {{"appid", "x"}});
    a.OnDone([&](const HttpResponse&) { ++calls; });
    b.OnDone([&](const HttpResponse&) { ++calls; });
    for (int i = 0; i < 20; ++i) Http::Poll();  // both connected and waiting
    EXPECT_EQ(Http::Pending(), 2);

    a.Cancel();
    EXPECT_TRUE(a.Done());
    EXPECT_EQ(a->error, "cancelled");
    EXPECT_EQ(Http::Pending(), 1);
    Http::Shutdown();
    EXPECT_TRUE(b.Done());
    EXPECT_EQ(b->error, "aborted");
    EXPECT_EQ(Http::Pending(), 0);
    Http::Poll();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(http_.size(), 2u);
    ExpectTraced(http_[0], "GET", s.Url("/a"), *a.operator->());
    ExpectTraced(http_[1], "POST", s.Url("/config"), *b.operator->());

    // The client starts again after a shutdown.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    HttpRequest c = Http::GetText(url);
    AwaitTraced(c, "GET", url);
    EXPECT_EQ(c->error, "connection refused");
}

// In the window curl loads beside the first frames: requests made before wait for it, unsent.
TEST_F(NetTest, ABackgroundSetUpSendsTheRequestsMadeBeforeItOnceItIsDone) {
    DevServer s;
    ASSERT_TRUE(s.Start(root_));
    {
        rl::Context fresh;  // a client that has not started
        Http::Prepare(true);
        HttpRequest early = Http::GetBytes(s.Url("/car.png"));
        HttpRequest dropped = Http::GetBytes(s.Url("/car.png"));
        HttpRequest refused = Http::GetText("ftp://127.0.0.1/x");
        EXPECT_EQ(Http::Pending(), 3);
        dropped.Cancel();
        EXPECT_EQ(dropped->error, "cancelled");
        EXPECT_EQ(Http::Pending(), 2);
        Await(early);
        ASSERT_TRUE(early.Done());
        EXPECT_TRUE(early->ok) << early->error;
        EXPECT_EQ(early->body, Picture());
        EXPECT_TRUE(refused.Done());
        EXPECT_EQ(refused->error, "protocol not allowed");
        HttpRequest later = Http::GetBytes(s.Url("/car.png"));
        Await(later);
        EXPECT_TRUE(later->ok) << later->error;
        Http::Shutdown();
    }
    {
        rl::Context fresh;
        Http::Prepare(true);
        int calls = 0;
        HttpRequest r = Http::GetBytes(s.Url("/car.png"));
        r.OnDone([&](const HttpResponse&) { ++calls; });
        Http::Shutdown();
        EXPECT_EQ(r->error, "aborted");
        EXPECT_EQ(Http::Pending(), 0);
        EXPECT_EQ(calls, 0);
    }
}

// ---- URL opener ----

class UrlOpenerTest : public NetTest {
protected:
    void TearDown() override {
        UrlOpener::SetHeadless(true);
        UrlOpener::SetProgram("xdg-open");
        NetTest::TearDown();
    }
};

TEST_F(UrlOpenerTest, HeadlessAcceptsOnlyWebAndStoreLinks) {
    struct Row {
        std::string url;
        bool accepted;
    };
    const std::string web = "https://redline.example.invalid/";
    const std::vector<Row> rows = {
        {"https://redline.example.invalid/more-games?from=garage", true},
        {"http://redline.example.invalid", true},
        {"HTTPS://REDLINE.EXAMPLE.INVALID/", true},
        {"http://127.0.0.1:8080/config", true},
        {web + "#top", true},
        {web + "a%20b", true},
        {web + "%0a--help", true},            // an escaped line break stays text
        {web + "a;$(reboot)&b='c'*!", true},  // characters of a link, shell syntax or not
        {web + std::string(2048 - web.size(), 'a'), true},
        {"market://details?id=com.redline.drag", true},
        {"market://details?id=com.redline.drag&referrer=garage", true},
        // Not a web link.
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"file:/etc/passwd", false},
        {"file://localhost/etc/shadow", false},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(document.cookie)", false},
        {"javascript://%0aalert(1)", false},
        {"vbscript:msgbox(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"data:text/html;base64,PHNjcmlwdD4=", false},
        {"about:blank", false},
        {"chrome://settings", false},
        {"view-source:" + web, false},
        {"blob:" + web + "uuid", false},
        {"ftp://redline.example.invalid/file", false},
        {"sftp://redline.example.invalid/", false},
        {"ssh://root@redline.example.invalid", false},
        {"smb://redline.example.invalid/share", false},
        {"telnet://redline.example.invalid", false},
        {"ldap://redline.example.invalid/", false},
        {"mailto:player@redline.example.invalid", false},
        {"tel:+15555550100", false},
        {"intent://details?id=com.redline.drag", false},
        {"content://com.android.contacts/", false},
        {"jar:file:///tmp/x.jar!/", false},
        {"steam://run/1", false},
        {"https:javascript:alert(1)", false},
        // No scheme, no host: an option or a path to the opener.
        {"", false},
        {"redline.example.invalid/page", false},
        {"//redline.example.invalid/page", false},
        {"--help", false},
        {"-oProxyCommand=id", false},
        {"/etc/passwd", false},
        {"https://", false},
        // Shell syntax that no link holds.
        {web + "`reboot`", false},
        {web + "|reboot", false},
        {web + ">/tmp/pwned", false},
        {web + "<in", false},
        {web + "\"quoted\"", false},
        {web + "a\\b", false},
        {web + "{a,b}", false},
        {web + "a;touch${IFS}pwned", false},
        {web + "^x", false},
        {web + "a b", false},
        // Blanks, control bytes and bytes outside ASCII.
        {" " + web, false},
        {web + " ", false},
        {web + "\n--help", false},
        {web + "\r\nSet-Cookie:x", false},
        {web + "\t", false},
        {web + std::string(1, '\0') + "x", false},
        {web + "\x7f", false},
        {web + "\x1b[31m", false},
        {"https://r\xc3\xa9"
         "dline.example.invalid/",
         false},
        {web + "\xff", false},
        {web + "\xe2\x80\xae"
               "exe.gpj",
         false},  // a right-to-left override
        // Links that open elsewhere than they say, or are malformed.
        {"https://store.example.invalid@evil.example.invalid/", false},
        {"https://user:pass@redline.example.invalid/", false},
        {"https://redline.example.invalid:99999/", false},
        {web + "%zz", false},
        {web + "%4", false},
        // Too long.
        {web + std::string(2049 - web.size(), 'a'), false},
        {web + std::string(5000, 'a'), false},
        // Store links that are not an app page.
        {"market://search?q=racing", false},
        {"market://details?id=", false},
        {"market://details?q=com.redline.drag", false},
        {"market://details?id=com.redline;rm", false},
        {"market://details/extra?id=com.redline.drag", false},
    };
    ASSERT_TRUE(UrlOpener::Headless()) << "nothing is opened unless a window asks for it";
    for (const auto& row : rows) {
        const size_t urls = urls_.size(), logs = logs_.size();
        EXPECT_EQ(UrlOpener::Open(row.url), row.accepted) << row.url;
        if (row.accepted) {
            ASSERT_EQ(urls_.size(), urls + 1) << row.url;
            EXPECT_EQ(TraceValueText(*urls_.back().Find("url")), row.url);
            EXPECT_EQ(logs_.size(), logs) << row.url;
        } else {
            EXPECT_EQ(urls_.size(), urls) << row.url;
            ASSERT_EQ(logs_.size(), logs + 1) << row.url;
            const std::string msg = TraceValueText(*logs_.back().Find("msg"));
            EXPECT_NE(msg.find("refused ("), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << "one log line: " << msg;
        }
    }
    EXPECT_EQ(UrlOpener::Reap(), 0);
}

TEST_F(UrlOpenerTest, WithAWindowTheLinkIsOneArgumentOfTheOpener) {
    const fs::path out = root_ / "args.txt";
    const fs::path opener = root_ / "fake-opener";
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.string() + ".part'\nmv '" +
                          out.string() + ".part' '" + out.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    UrlOpener::SetHeadless(false);
    UrlOpener::SetProgram(opener.string());

    // Shell syntax in a link stays text: the opener is started without a shell.
    const std::string url = "https://redline.example.invalid/a;touch$IFS'pwned'$(id)&b=*&c=!";
    ASSERT_TRUE(UrlOpener::Open(url));
    ASSERT_EQ(urls_.size(), 1u);
    const auto start = Clock::now();
    while (!fs::exists(out) && Since(start) < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ReadFile(out), "1\n" + url + "\n");
    while (UrlOpener::Reap() > 0 && Since(start) < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(UrlOpener::Reap(), 0) << "an exited opener is collected";

    UrlOpener::SetProgram((root_ / "no-such-opener").string());
    const size_t logs = logs_.size();
    EXPECT_FALSE(UrlOpener::Open("https://redline.example.invalid/"));
    EXPECT_EQ(logs_.size(), logs + 1) << "a failed start is logged";
}

// An opener that cannot start, or ends in failure (xdg-open without a browser), is told to the
// failure handler with the link, once it is collected.
TEST_F(UrlOpenerTest, AnOpenerThatOpensNothingIsToldToTheFailureHandler) {
    struct Row {
        std::string script;  // the opener's body; empty: no such program
        std::string why;     // empty: it opened the link
    };
    const std::vector<Row> rows{
        {"exit 0", ""},
        {"exit 3", "found no program for the link"},
        {"exit 4", "ended with status 4"},
        {"kill -9 $$", "was ended by signal 9"},
        {"", "could not start"},
    };
    std::vector<std::pair<std::string, std::string>> told;
    UrlOpener::SetFailureHandler(
        [&](const std::string& url, const std::string& why) { told.emplace_back(url, why); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.script);
        const fs::path opener = root_ / ("opener" + std::to_string(i));
        if (!row.script.empty()) {
            WriteFile(opener, "#!/bin/sh\n" + row.script + "\n");
            fs::permissions(opener, fs::perms::owner_all);
        }
        told.clear();
        UrlOpener::SetProgram(opener.string(), true);  // headless, as a test run opens links
        const std::string url = "https://redline.example.invalid/privacy";
        UrlOpener::Open(url);
        const auto start = Clock::now();
        while (UrlOpener::Reap() > 0 && Since(start) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (row.why.empty()) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, url);
        EXPECT_NE(told[0].second.find(row.why), std::string::npos) << told[0].second;
    }
    UrlOpener::SetFailureHandler(nullptr);
}

}  // namespace
}  // namespace rl
