// The maker's console in-process: the text cut into named fields and back, the API's answers to
// good and bad calls (nothing changes on a refused one), the game's route with its ETags, numbered
// publishes under concurrency, diff and rollback, dry runs through the placement controller, the
// promotion preview and the token file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "ads/AdsConfigLint.h"
#include "tools/console/ConfigForm.h"
#include "tools/console/ConsoleApp.h"
#include "tools/serve/ServeFiles.h"

namespace rl::console {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Shipped() {
    std::string text;
    serve::ReadFile(fs::path(REDLINE_SOURCE_DIR) / "content/defaultServerData.txt", text);
    return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / ("console-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "images");
    return dir;
}

// A console on a free loopback port, with the shipped text as version 1 of "redline".
class Running {
public:
    explicit Running(const std::string& name) : app_(Settings(name)) {
        app_.versions().Publish("redline", Shipped(), "the shipped configuration");
        app_.RegisterAll();
        port_ = app_.Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { app_.http().listen_after_bind(); });
        while (!app_.http().is_running()) std::this_thread::yield();
    }
    ~Running() {
        app_.http().stop();
        thread_.join();
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(60);
        return c;
    }
    ConsoleApp& app() { return app_; }
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
    static httplib::Headers Auth() { return {{"Authorization", std::string("Bearer ") + kToken}}; }
    json Post(const std::string& path, const json& body, int expect = 200) {
        auto r = Client().Post(path, Auth(), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return {};
        EXPECT_EQ(r->status, expect) << path << " " << r->body;
        return json::parse(r->body, nullptr, false);
    }
    json Get(const std::string& path, int expect = 200) {
        auto r = Client().Get(path);
        EXPECT_TRUE(r);
        if (!r) return {};
        EXPECT_EQ(r->status, expect) << path << " " << r->body;
        return json::parse(r->body, nullptr, false);
    }

private:
    static ConsoleSettings Settings(const std::string& name) {
        ConsoleSettings s;
        s.data = FreshDir(name);
        s.token = kToken;
        s.defaultAppId = "redline";
        return s;
    }
    ConsoleApp app_;
    int port_ = 0;
    std::thread thread_;
};

TEST(ConsoleForm, CutsATextIntoNamedFieldsAndJoinsThemBackByteForByte) {
    std::string example;
    serve::ReadFile(fs::path(REDLINE_SOURCE_DIR) / "tests/data/adconfig/worked_example.txt", example);
    const std::vector<std::string> texts = {
        Shipped(),
        example,
        "",
        "#",
        "a#b#c",
        "no labels at all#x|y#z!w",
        Shipped() + "#twenty#twenty-one:x",
        Replace(Shipped(), "#extra:#", "##"),
        "sno:1#c#a#u:store:x:y#pages:menu:ad|||#timing#exit:|||||extra|more#f#b#more:!!#" +
            std::string(10, '#') + "disable:1.0;;2.0#priority:;Unity;Facebook;Google"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextOf(FormOf(text)), text);
    }
    const ConfigForm form = FormOf(Shipped());
    ASSERT_EQ(form.sections.size(), 20u);
    std::map<std::string, std::string> fields;
    for (const auto& s : form.sections)
        for (const auto& f : s.fields) fields[f.id] = f.value;
    EXPECT_EQ(fields["adsPages.levelCom"], "ad");
    EXPECT_EQ(fields["adsTiming.interstitial"], "120");
    EXPECT_EQ(fields["adsTiming.priorityInt"], "Google");
    EXPECT_EQ(fields["moreGameList.1.appId"], "nitrobike");
    EXPECT_EQ(fields["exitGame.url"], "https://store.invalid/app/dev.redline.nitrobike");
    EXPECT_EQ(fields["showBanner"], "Yes");
}

// Every finding names a field of the form, the section it belongs to, or the whole text: the page
// shows each at its place.
TEST(ConsoleForm, EveryLintFindingLandsAtAFieldOfTheForm) {
    std::string text = Shipped();
    text = Replace(text, "levelCom:ad", "levelCom:Ad");
    text = Replace(text, "loading:off", "loading:Off ");
    text = Replace(text, "int:120", "int:0");
    text = Replace(text, "vid:30", "vid:x");
    text = Replace(text, "img:1|show:No#feature", "img:1|show:YES#feature");
    text = Replace(text, "url:https://store.invalid/app/dev.redline.towtruck|img:1|show:No",
                   "https://x|img:1|show:No|sixth");
    text = Replace(text, "banner:Yes", "banner:true");
    text = Replace(text, "disable:", "disable:1. 0");
    text = Replace(text, "Google;Unity;Facebook", "Gogle;Unity;Facebook;Unity");
    text = Replace(text, "sno:1", "sno:one");
    text += "\n";
    std::set<std::string> places = {""};
    for (const auto& s : FormOf(text).sections) {
        places.insert(s.name);
        for (const auto& f : s.fields) places.insert(f.id);
    }
    const auto warnings = LintAdsConfigFields(text);
    EXPECT_GE(warnings.size(), 10u);
    for (const auto& w : warnings) EXPECT_TRUE(places.count(w.field)) << w.field << ": " << w.message;
    std::set<std::string> warned;
    for (const auto& w : warnings) warned.insert(w.field);
    for (const char* f : {"adsPages.levelCom", "adsPages.loading", "adsTiming.interstitial",
                          "adsTiming.video", "exitGame.showAds", "featureGame", "showBanner",
                          "versionToDisable.0", "adsTiming.priorityInt", "priorities", "sno", ""})
        EXPECT_TRUE(warned.count(f)) << f;
    // The lines are the command-line tool's, word for word.
    const auto lines = LintAdsConfig(text);
    ASSERT_EQ(lines.size(), warnings.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], warnings[i].message);
}

TEST(ConsoleApi, RefusedCallsChangeNothing) {
    Running console("refused");
    const std::string big(kMaxBody + 1, 'x');
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        httplib::Headers headers;
        int status;
    };
    const std::string config = json{{"text", Shipped()}, {"note", "n"}}.dump();
    const std::vector<Case> cases = {
        {"not a configuration", "/api/publish", json{{"text", "a#b#c"}}.dump(), Running::Auth(), 422},
        {"an empty text", "/api/publish", json{{"text", ""}}.dump(), Running::Auth(), 422},
        {"a body over 1 MiB", "/api/publish", big, Running::Auth(), 413},
        {"a configuration of over 1 MiB", "/api/publish",
         json{{"text", Shipped() + std::string(kMaxBody, 'x')}}.dump(), Running::Auth(), 413},
        {"no token", "/api/publish", config, {}, 401},
        {"a wrong token",
         "/api/publish",
         config,
         {{"Authorization", "Bearer 0123456789abcdef0123456789abcdeX"}},
         401},
        {"a token without its scheme", "/api/publish", config, {{"Authorization", Running::kToken}}, 401},
        {"the token as a cookie",
         "/api/publish",
         config,
         {{"Cookie", std::string("token=") + Running::kToken}},
         401},
        {"rollback without a token", "/api/rollback", json{{"version", 1}}.dump(), {}, 401},
        {"not JSON", "/api/publish", "text=" + Shipped(), Running::Auth(), 400},
        {"no text", "/api/publish", json{{"note", "n"}}.dump(), Running::Auth(), 400},
        {"a text that is no string", "/api/publish", json{{"text", 5}}.dump(), Running::Auth(), 400},
        {"an appid that names no app", "/api/publish?appid=../x", config, Running::Auth(), 400},
        {"rollback to no version", "/api/rollback", json{{"version", 7}}.dump(), Running::Auth(), 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = console.Client().Post(c.path, c.headers, c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        if (c.status == 401) {
            EXPECT_EQ(r->get_header_value("WWW-Authenticate"), "Bearer");
        }
        if (c.status != 413) {
            EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << r->body;
        }
        const json versions = console.Get("/api/versions");
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0]["version"], 1);
        EXPECT_EQ(console.app().versions().AppIds(), std::vector<std::string>{"redline"});
    }
    console.Get("/api/config?appid=nosuchgame", 404);
}

TEST(ConsoleApi, TheGameRouteAnswersWithAStrongETagAnd304WhenItIsCurrent) {
    Running console("etag");
    auto post = [&](const std::string& appid, const httplib::Headers& headers = {}) {
        return console.Client().Post("/config", headers, "appid=" + appid,
                                     "application/x-www-form-urlencoded");
    };
    auto r = post("redline");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, Shipped());
    const std::string etag = r->get_header_value("ETag");
    EXPECT_EQ(etag, ETagOf(Shipped()));
    EXPECT_EQ(etag.size(), 66u);  // a quoted SHA-256: strong, no W/
    struct Case {
        std::string ifNoneMatch;
        int status;
    };
    for (const auto& c : std::vector<Case>{{etag, 304},
                                           {"\"other\"", 200},
                                           {"\"other\", " + etag, 304},
                                           {"W/" + etag, 304},
                                           {"*", 304},
                                           {etag.substr(1, 64), 200}}) {
        SCOPED_TRACE(c.ifNoneMatch);
        auto conditional = post("redline", {{"If-None-Match", c.ifNoneMatch}});
        ASSERT_TRUE(conditional);
        EXPECT_EQ(conditional->status, c.status);
        EXPECT_EQ(conditional->get_header_value("ETag"), etag);
        EXPECT_EQ(conditional->body.empty(), c.status == 304);
    }
    ASSERT_TRUE(post("nosuchgame"));
    EXPECT_EQ(post("nosuchgame")->status, 404);
    // A second game of the maker's is its own list of versions.
    const std::string other = Replace(Shipped(), "appid:redline", "appid:second");
    console.Post("/api/publish?appid=second", {{"text", other}, {"note", "a second game"}});
    EXPECT_EQ(post("second")->body, other);
    EXPECT_EQ(post("redline")->body, Shipped());
    EXPECT_EQ(console.Get("/api/versions?appid=second").size(), 1u);
}

TEST(ConsoleApi, ConcurrentPublishesAreNumberedStrictlyAndNoneIsLost) {
    Running console("concurrent");
    constexpr int kPublishes = 100;
    std::vector<std::thread> threads;
    std::vector<long long> numbers(kPublishes, 0);
    for (int i = 0; i < kPublishes; ++i)
        threads.emplace_back([&, i] {
            const std::string text = Replace(Shipped(), "sno:1", "sno:" + std::to_string(1000 + i));
            auto r = console.Client().Post("/api/publish", Running::Auth(),
                                           json{{"text", text}, {"note", std::to_string(i)}}.dump(),
                                           "application/json");
            if (r && r->status == 200)
                numbers[i] = json::parse(r->body)["version"].get<long long>();
            else
                ADD_FAILURE() << "publish " << i << ": "
                              << (r ? std::to_string(r->status) + " " + r->body
                                    : httplib::to_string(r.error()));
        });
    for (auto& t : threads) t.join();
    std::set<long long> distinct(numbers.begin(), numbers.end());
    ASSERT_EQ(distinct.size(), static_cast<std::size_t>(kPublishes));
    EXPECT_EQ(*distinct.begin(), 2);
    EXPECT_EQ(*distinct.rbegin(), kPublishes + 1);
    const json versions = console.Get("/api/versions");
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(kPublishes + 1));
    for (int i = 0; i < kPublishes; ++i) {
        const json v = console.Get("/api/version?version=" + std::to_string(numbers[i]));
        EXPECT_EQ(v["note"], std::to_string(i));
        EXPECT_NE(v["text"].get<std::string>().find("sno:" + std::to_string(1000 + i) + "#"),
                  std::string::npos);
        EXPECT_EQ(v["etag"], ETagOf(v["text"].get<std::string>()));
    }
    // The game gets the last one.
    const long long last = versions[0]["version"];
    EXPECT_EQ(console.Get("/api/config")["version"], last);
}

TEST(ConsoleApi, DiffShowsTheChangedFieldsAndRollbackPublishesTheOldTextAgain) {
    Running console("rollback");
    const std::string changed = Replace(Shipped(), "priority:Google;", "priority:Unity;");
    EXPECT_EQ(console.Post("/api/publish", {{"text", changed}, {"note", "Unity first"}})["version"], 2);
    const json diff = console.Get("/api/diff?a=1&b=2");
    EXPECT_EQ(diff, json::parse(R"([{"field":"adsTiming.priorityInt","a":"Google","b":"Unity"}])"));
    EXPECT_EQ(console.Post("/api/rollback", {{"version", 1}})["version"], 3);
    EXPECT_EQ(console.Get("/api/config")["text"], Shipped());
    EXPECT_EQ(console.Get("/api/versions")[0]["note"], "rollback to version 1");
    EXPECT_EQ(console.Get("/api/diff?a=1&b=3"), json::array());
    EXPECT_EQ(console.Get("/api/diff?a=3&b=2"),
              json::parse(R"([{"field":"adsTiming.priorityInt","a":"Google","b":"Unity"}])"));
    // A field only one text has.
    const json more = console.Get("/api/diff?a=1&b=1");
    EXPECT_TRUE(more.empty());
    console.Get("/api/diff?a=1&b=9", 404);
    console.Get("/api/diff?a=x&b=1", 400);
}

TEST(ConsoleApi, ValidateAnswersTheLintersFindingsByField) {
    Running console("validate");
    const json r =
        console.Post("/api/validate", {{"text", Replace(Shipped(), "Google;Unity", "Gogle;Unity")}});
    ASSERT_EQ(r["warnings"].size(), 1u);
    EXPECT_EQ(r["warnings"][0]["field"], "adsTiming.priorityInt");
    EXPECT_NE(r["warnings"][0]["message"].get<std::string>().find("did you mean \"Google\"?"),
              std::string::npos);
    EXPECT_EQ(console.Post("/api/validate", {{"text", Shipped()}})["warnings"], json::array());
    EXPECT_TRUE(console.Post("/api/validate", {{"text", "a#b"}}).contains("error"));
}

TEST(ConsoleDryRun, TellsThePlacementControllersDecisionAndWhy) {
    Running console("dryrun");
    struct Case {
        const char* name;
        std::string text;
        json request;
        std::string decision;
    };
    const std::string android10 = "Android OS 10 / API-29 (QP1A)";
    const std::vector<Case> cases = {
        {"the first request past the interval",
         Shipped(),
         {{"page", "levelCom"}, {"appVersion", "0.1.0"}, {"platform", android10}},
         "interstitial from Google"},
        {"Google has nothing: the chain goes on to Unity",
         Shipped(),
         {{"page", "levelCom"}, {"appVersion", "0.1.0"}, {"platform", android10}, {"fills", {{"google", 0}}}},
         "interstitial from Unity"},
        {"Unity heads the interstitial chain of the cycle",
         Replace(Replace(Shipped(), "priority:Google;", "priority:Unity;"), "levelCom:ad", "levelCom:ivr"),
         {{"page", "levelCom"}, {"appVersion", "0.1.0"}, {"platform", android10}},
         "interstitial from Unity"},
        {"a page whose code is 0",
         Shipped(),
         {{"page", "paused"}, {"appVersion", "0.1.0"}, {"platform", android10}},
         "no ad: the page's code \"0\" shows nothing"},
        {"before the interval has passed",
         Shipped(),
         {{"page", "menu"}, {"appVersion", "0.1.0"}, {"platform", android10}, {"at", 60}},
         "no ad: the interval has 60 s to go"},
        {"a version the configuration switches off",
         Replace(Shipped(), "disable:", "disable:0.9;1.0"),
         {{"page", "menu"}, {"appVersion", "1.0"}, {"platform", android10}},
         "no ad: the configuration switches off every ad of version 1.0"},
        {"an Android 5.0 device",
         Shipped(),
         {{"page", "menu"}, {"appVersion", "0.1.0"}, {"platform", "Android OS 5.0.2 / API-21"}},
         "no ad: the device rule"},
        {"Google absent ends the chain",
         Shipped(),
         {{"page", "menu"},
          {"appVersion", "0.1.0"},
          {"platform", android10},
          {"fills", {{"google", "absent"}}}},
         "no ad: no network of the chain had one ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json body = c.request;
        body["text"] = c.text;
        const json r = console.Post("/api/dryrun", body);
        EXPECT_EQ(r["decision"].get<std::string>().substr(0, c.decision.size()), c.decision) << r.dump(1);
        EXPECT_FALSE(r["steps"].empty());
    }
    const json steps = console.Post(
        "/api/dryrun", {{"page", "levelCom"}, {"appVersion", "0.1.0"}, {"platform", android10}})["steps"];
    std::vector<std::string> evs;
    for (const auto& s : steps) evs.push_back(s["ev"]);
    EXPECT_EQ(evs.front(), "config");
    EXPECT_NE(std::find(evs.begin(), evs.end(), "page"), evs.end());
    EXPECT_EQ(evs.back(), "chain");
    for (const json& bad :
         {json{{"page", "nowhere"}}, json{{"page", "menu"}, {"fills", {{"google", 2}}}},
          json{{"page", "menu"}, {"at", -1}}, json{{"page", "menu"}, {"fills", {{"admob", 1}}}}})
        console.Post("/api/dryrun", bad, 400);
}

TEST(ConsolePreview, NamesThePicturesTheGameFetchesAndFlagsMissingAndOversizedOnes) {
    Running console("preview");
    const fs::path images = console.app().images();
    std::string png;
    serve::ReadFile(fs::path(REDLINE_SOURCE_DIR) / "tests/data/pictures/seed.png", png);
    ASSERT_FALSE(png.empty());
    std::ofstream(images / "towtruck1.jpg", std::ios::binary) << png;
    // A PNG whose header claims 5000 x 5000 pixels.
    std::string giant = png;
    giant[16] = 0, giant[17] = 0, giant[18] = 0x13, giant[19] = static_cast<char>(0x88);
    giant[20] = 0, giant[21] = 0, giant[22] = 0x13, giant[23] = static_cast<char>(0x88);
    std::ofstream(images / "nitrobike1.jpg", std::ios::binary) << giant;
    const json preview = console.Get("/api/preview");
    std::map<std::string, json> byName;
    for (const auto& record : preview)
        for (const auto& p : record["pictures"]) byName[p["name"]] = p;
    EXPECT_TRUE(byName["towtruck1.jpg"]["problem"].is_null()) << byName["towtruck1.jpg"];
    EXPECT_EQ(byName["towtruckfeature.jpg"]["problem"], "missing");
    EXPECT_NE(byName["nitrobike1.jpg"]["problem"].get<std::string>().find("too large"), std::string::npos);
    EXPECT_EQ(byName["nitrobikeBigAdV1.jpg"]["problem"], "missing");
    EXPECT_EQ(byName["nitrobikeexitpic.jpg"]["problem"], "missing");
    EXPECT_EQ(preview.size(), 5u);  // feature, exit, big ad and the two catalogue games
    auto picture = console.Client().Get("/towtruck1.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, png);
    EXPECT_EQ(console.Client().Get("/..%2Ftoken")->status, 404);
}

TEST(ConsoleToken, IsMadeOnceWithMode0600AndReadBack) {
    const fs::path dir = FreshDir("token");
    bool made = false;
    const std::string token = LoadOrMakeToken(dir / "token", made);
    EXPECT_TRUE(made);
    EXPECT_EQ(token.size(), 48u);
    struct stat st {};
    ASSERT_EQ(stat((dir / "token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(LoadOrMakeToken(dir / "token", made), token);
    EXPECT_FALSE(made);
    std::ofstream(dir / "short") << "abc\n";
    EXPECT_THROW(LoadOrMakeToken(dir / "short", made), std::runtime_error);
}

}  // namespace
}  // namespace rl::console
