// Cross-promotion end to end: redline against redline-devserver serving a configuration and the
// promotion pictures, read through the trace.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

// Keeps a proxy set in the surrounding environment from taking the requests to the local server.
// Programs differ in which spelling they read, so both are given.
const std::vector<std::string> kLoopback{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};

std::string Encode(bool jpeg, int w, int h, bool smooth = false) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            static_cast<unsigned char>(smooth ? (i / 3 % static_cast<std::size_t>(w)) * 255 / w : i * 13);
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, w, h, 3, pixels.data(), 85);
    else
        stbi_write_png_to_func(sink, &out, w, h, 3, pixels.data(), w * 3);
    return out;
}

// A PNG whose header announces a 5000 x 5000 picture, followed by a little filler.
std::string HugeHeader() {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto put32 = [&b](unsigned v) {
        // The highest byte goes first, as PNG stores its numbers: 5000 is 0x1388 and becomes 00 00
        // 13 88.
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
    };
    // The length of the header's data: two sizes of 4 bytes and the 5 single bytes after them.
    put32(13);
    b += "IHDR";
    put32(5000);
    put32(5000);
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    b += std::string("\x08\x06\x00\x00\x00", 5);
    // Stands where the chunk's checksum goes. No pixels follow, so the announced size is the only
    // thing about this picture that can be judged as too large.
    put32(0);
    return b + std::string(4096, '\0');
}

// One game's record, its fields parted by |. With img:1 the icon of "alpha" is asked for as
// alpha1.jpg, so the tests name their picture files that way.
std::string Game(const std::string& app, bool show = true) {
    return "com:studio.|app:" + app + "|url:market://details?id=studio." + app +
           "|img:1|show:" + (show ? "Yes" : "No");
}

// exit, feature and big-ad games, and the more-games list after its switch record.
std::string Config(const std::string& exit, const std::string& feature, const std::string& bigAd,
                   const std::vector<std::string>& more, bool moreSwitch = true) {
    // The list's first record holds only the on/off switch and no game. Records are parted by !,
    // so the game at index i of `more` is record i + 1, and five games make a list of six.
    std::string list = "com:-|app:-|url:-|img:-|show:" + std::string(moreSwitch ? "Yes" : "No");
    for (const auto& g : more) list += "!" + Game(g);
    // Sections are parted by # and carry their names in front. The exit, feature and big-ad
    // sections hold one game record apiece, in the same form as in the list.
    return "sno:1#comid:studio.#appid:redline#url:x#pages:menu:0|settings:0|levelSel:0|upgrade:0|store:0|"
           "loading:off|modeSel:0|levelCom:0|levelFail:0|gameWin:0|paused:0|other:0#timing:int:120|vid:30#"
           "exit:" +
           Game(exit) + "#feature:" + Game(feature) + "#bigad:" + Game(bigAd) + "#more:" + list +
           "#rate:Yes#banner:Yes#cbanner:Yes#rewarded:Yes#notification:No#share:No#visitor:#extra:#disable:#"
           "priority:";
}

// A dev server on a folder of its own with the configuration and the pictures.
class Server {
public:
    // Writes the configuration and the pictures before the server starts, so that the first
    // request already finds them.
    Server(const std::string& config, const std::map<std::string, std::string>& images) {
        root_ = TempDir("promo-server");
        fs::create_directories(root_ / "images");
        std::ofstream(root_ / "config.txt", std::ios::binary) << config;
        for (const auto& [name, bytes] : images)
            std::ofstream(root_ / "images" / name, std::ios::binary) << bytes;
        // The outcome is not returned from here; the tests assert that port() is above 0 before
        // they play.
        server_.Start(root_);
    }
    ~Server() { fs::remove_all(root_); }
    std::string Base() const { return server_.Url("/"); }
    int port() const { return server_.port(); }

    Result Play(const std::string& script, std::vector<std::string> more = {},
                const std::string& scene = "Empty", bool realtime = true) const {
        std::vector<std::string> args{"--headless",
                                      "--data-dir",
                                      TempDir("promo").string(),
                                      "--scene",
                                      scene,
                                      "--script",
                                      "-",
                                      "--set-deploy",
                                      "xmlUrlAndroid=" + server_.Url("/config"),
                                      "--set-deploy",
                                      "imagePathUrl=" + Base(),
                                      "--set-deploy",
                                      "moreGameUrlAndroid=https://store.invalid/developer?id=studio"};
        if (realtime) args.push_back("--realtime");
        args.insert(args.end(), more.begin(), more.end());
        return RunGame(args, kLoopback, &script);
    }

private:
    fs::path root_;
    testsupport::DevServer server_;
};

// Strings are taken as they are and other values as JSON text, so a traced true becomes "true" and
// a whole column can be compared with one list.
std::vector<std::string> Field(const std::vector<json>& events, const char* key) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e[key].is_string() ? e[key].get<std::string>() : e[key].dump());
    return out;
}

TEST(PromoE2E, TheCatalogueOfASixRecordListFillsThePagesInOrder) {
    // No feature picture for alpha (its icon stands in) and no icon for charlie; delta's icon is a
    // PNG under a .jpg name.
    Server server(Config("bravo", "alpha", "charlie", {"alpha", "bravo", "charlie", "delta", "echo"}),
                  {{"alpha1.jpg", Encode(true, 96, 96)},
                   {"bravo1.jpg", Encode(true, 96, 96)},
                   {"delta1.jpg", Encode(false, 64, 64)},
                   {"echo1.jpg", Encode(true, 96, 96)},
                   {"bravoexitpic.jpg", Encode(true, 320, 160)},
                   {"charlieBigAdV1.jpg", Encode(true, 320, 180)}});
    ASSERT_GT(server.port(), 0);
    const std::string b = server.Base();
    Result r = server.Play(
        "wait-for config source=server 20\n"
        "wait-for interactable obj=moreGameIcons4 20\n"
        "call facade ShowMoreGames\n"
        "frames 2\n"
        "tap moreGameIcons2\n"
        "frames 2\n"
        "call facade ShowExitPage2\n"
        "frames 2\n"
        "tap downloadPics2\n"
        "frames 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const double configAt = r.Events("config").at(0)["t"];

    std::vector<json> icons;
    for (const auto& d : r.Events("download"))
        if (d["url"].get<std::string>().ends_with("1.jpg")) icons.push_back(d);
    // Two icons stand in for the feature picture (alpha) and come first; then the catalogue, in order.
    ASSERT_GE(icons.size(), 6u);
    std::vector<json> catalogue(icons.end() - 5, icons.end());
    EXPECT_EQ(Field(catalogue, "url"),
              (std::vector<std::string>{b + "alpha1.jpg", b + "bravo1.jpg", b + "charlie1.jpg",
                                        b + "delta1.jpg", b + "echo1.jpg"}));
    EXPECT_EQ(Field(catalogue, "ok"), (std::vector<std::string>{"true", "true", "false", "true", "true"}));
    EXPECT_EQ(catalogue[2]["error"], "HTTP 404");
    EXPECT_GE(catalogue[0]["t"].get<double>(), configAt + 2)
        << "the catalogue waits 2 s after the configuration";

    auto src = [&r](const std::string& obj) { return Field(r.Events("image", {{"obj", obj}}), "src"); };
    EXPECT_EQ(src("moreGameIcons0"), std::vector<std::string>{b + "alpha1.jpg"});
    EXPECT_EQ(src("moreGameIcons3"), std::vector<std::string>{b + "delta1.jpg"});
    EXPECT_EQ(src("moreGameIcons2"), std::vector<std::string>{"placeholder"})
        << "a failed icon shows the placeholder card";
    EXPECT_EQ(src("exitPics0"), std::vector<std::string>{b + "alpha1.jpg"});
    EXPECT_EQ(src("exitPics1"), std::vector<std::string>{b + "bravo1.jpg"});
    EXPECT_EQ(src("exitPics2"), std::vector<std::string>{"placeholder"});
    EXPECT_EQ(src("exitPics3"), std::vector<std::string>{b + "delta1.jpg"});
    EXPECT_TRUE(r.Events("image", {{"obj", "exitPics4"}}).empty());
    EXPECT_EQ(src("adPic"), std::vector<std::string>{b + "alpha1.jpg"})
        << "the banner starts on the second record";
    // The feature picture falls back to the icon file; the exit picture has its own.
    EXPECT_EQ(
        r.Events("download", {{"url", b + "alphafeature.jpg"}, {"ok", false}, {"error", "HTTP 404"}}).size(),
        1u);
    EXPECT_EQ(src("featureSprite"), std::vector<std::string>{b + "alpha1.jpg"});
    EXPECT_EQ(src("exitSprite"), std::vector<std::string>{b + "bravoexitpic.jpg"});
    EXPECT_EQ(src("bigAdPic"), std::vector<std::string>{b + "charlieBigAdV1.jpg"});
    // The failed slot and the second exit page's third game still lead to charlie.
    EXPECT_EQ(Field(r.Events("url"), "url"),
              (std::vector<std::string>{"market://details?id=studio.charlie",
                                        "market://details?id=studio.charlie"}));
    EXPECT_EQ(r.Events("layout", {{"obj", "rectMoreGame"}, {"y", 0.0}}).size(), 1u);
}

TEST(PromoE2E, TheBigAdsFirstCloseOpensTheStoreAndTheSecondHidesIt) {
    Server server(Config("bravo", "alpha", "charlie", {"alpha"}),
                  {{"charlieBigAdV1.jpg", Encode(true, 320, 180)}, {"alpha1.jpg", Encode(true, 64, 64)}});
    ASSERT_GT(server.port(), 0);
    // The first scene start comes before the configuration; the second shows the big ad, whose
    // close button is then pressed twice. (How often a run shows it is the unit tests' table.)
    Result r = server.Play(
        "wait-for config source=server 20\n"
        "wait-for interactable obj=checkNowNewsButton 20\n"
        "call scene InGames\n"
        "wait-for scene name=InGames 10\n"
        "frames 5\n"
        "tap OnCloseBigAd\n"
        "frames 2\n"
        "tap OnCloseBigAd\n"
        "frames 2\n",
        {"--set-promo", "canclickable=true"}, "InGames");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto shown = r.Events("promo", {{"page", "bigAd"}, {"on", true}});
    ASSERT_EQ(shown.size(), 1u);
    const auto taps = r.Events("tap", {{"obj", "OnCloseBigAd"}});
    ASSERT_EQ(taps.size(), 2u);
    const auto urls = r.Events("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "market://details?id=studio.charlie");
    EXPECT_LT(urls[0]["f"].get<int>(), taps[1]["f"].get<int>()) << "the first close opened the store";
    const auto hidden = r.Events("promo", {{"page", "bigAd"}, {"on", false}});
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]["f"], taps[1]["f"]) << "the second close hid it";
}

TEST(PromoE2E, UnderTheBannerTheMoreGamesPagePassesTheLayoutCheckAtEverySize) {
    Server server(Config("bravo", "alpha", "charlie", {"alpha", "bravo", "charlie", "delta", "echo"}),
                  {{"alpha1.jpg", Encode(true, 64, 64)}, {"bravo1.jpg", Encode(true, 64, 64)}});
    ASSERT_GT(server.port(), 0);
    Result r = server.Play(
        "store int IsAccepted 1\n"
        "wait-for config source=server 20\n"
        "wait-for interactable obj=moreGameIcons4 20\n"
        "call facade ShowBanner\n"
        "wait-for adview kind=banner on=true 10\n"
        "call facade ShowMoreGames\n"
        "frames 2\n"
        "call layoutcheck 1280x720\ncall layoutcheck 1920x1080\ncall layoutcheck 800x600\n"
        "call layoutcheck 560x700\ncall layoutcheck 1280x420\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto checks = r.Events("layoutcheck");
    ASSERT_EQ(checks.size(), 5u);
    for (const auto& c : checks) {
        EXPECT_GE(c["checked"].get<int>(), 8) << c;  // the page's controls, the banner's strip over them
        EXPECT_EQ(c["problems"], json::array()) << c;
    }
}

TEST(PromoE2E, HeadlessFramesWaitForPicturesBeingDecodedAsTheWindowDoes) {
    // Icons that take a while to decode; the run is not paced to the wall clock.
    std::map<std::string, std::string> images;
    for (const char* g : {"alpha", "bravo", "charlie", "delta", "echo"})
        images[std::string(g) + "1.jpg"] = Encode(false, 1024, 1024);
    Server server(Config("bravo", "alpha", "charlie", {"alpha", "bravo", "charlie", "delta", "echo"}),
                  images);
    ASSERT_GT(server.port(), 0);
    Result r = server.Play("wait 5\ncall facade ShowMoreGames\nframes 2\n", {}, "Empty", false);
    ASSERT_EQ(r.code, 0) << r.err;
    // Each icon lands soon after its bytes, in game time as on the wall clock.
    for (const auto& [name, bytes] : images) {
        const std::string url = server.Base() + name;
        const auto got = r.Events("http", {{"method", "GET"}, {"url", url}});
        const auto landed = r.Events("download", {{"url", url}, {"ok", true}});
        ASSERT_FALSE(got.empty() || landed.empty()) << url;
        EXPECT_LT(landed.back()["t"].get<double>() - got.back()["t"].get<double>(), 1.0) << url;
    }
    // Five seconds in, as in the window, the catalogue is ready: the page opens, not the store.
    EXPECT_EQ(r.Events("promo", {{"page", "moreGame"}, {"on", true}}).size(), 1u);
    EXPECT_TRUE(r.Events("url").empty());
}

TEST(PromoE2E, PicturesAreKeptNoLargerThanThePagesDrawThem) {
    // 4096-pixel pictures for pages that draw them at a few hundred (headless: on a 1280 x 720
    // screen): an icon's largest place is the second exit page's 220 units, the big ad's its page.
    Server server(Config("bravo", "alpha", "charlie", {"alpha", "bravo"}),
                  {{"alpha1.jpg", Encode(true, 4096, 4096, true)},
                   {"bravo1.jpg", Encode(false, 2048, 1024, true)},
                   {"charlieBigAdV1.jpg", Encode(true, 4096, 2304, true)}});
    ASSERT_GT(server.port(), 0);
    const std::string b = server.Base();
    Result r = server.Play(
        "wait-for config source=server 20\n"
        "wait-for interactable obj=checkNowNewsButton 30\n"
        "wait-for interactable obj=moreGameIcons1 30\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto kept = [&](const std::string& url) {
        const auto d = r.Events("download", {{"url", url}, {"ok", true}});
        return d.empty() ? std::string("none") : d.back()["w"].dump() + "x" + d.back()["h"].dump();
    };
    EXPECT_EQ(kept(b + "alpha1.jpg"), "220x220");
    EXPECT_EQ(kept(b + "bravo1.jpg"), "440x220") << "covering its box, in its own proportions";
    EXPECT_EQ(kept(b + "charlieBigAdV1.jpg"), "1072x603");
}

TEST(PromoE2E, ALinkThatNoProgramOpensIsCopiedAndTheToastSaysSo) {
    struct Case {
        std::string scene, control, link;
    };
    const std::vector<Case> cases{
        {"SignInPage", "TermsOfUse", "https://redline.invalid/terms"},
        {"SignInPage", "PrivacyPolicy", "https://redline.invalid/privacy"},
        // No configuration here: the more-games button opens the developer's store page.
        {"InGames", "ButtonMoreGames", "https://store.invalid/developer?id=Redline+Studio"},
    };
    for (const Case& c : cases) {
        for (const char* opener : {"false", "true"}) {  // a desktop without a browser, and with one
            SCOPED_TRACE(c.control + " " + opener);
            const std::string script =
                "store int IsAccepted 1\nwait 0.5\ntap " + c.control + "\nwait-for url 5\nwait 1\n";
            Result r = RunGame({"--headless", "--data-dir", TempDir("links").string(), "--scene", c.scene,
                                "--script", "-", "--url-opener", opener},
                               kLoopback, &script);
            ASSERT_EQ(r.code, 0) << r.err;
            ASSERT_EQ(r.Events("url", {{"url", c.link}}).size(), 1u);
            const auto toasts =
                r.Events("toast", {{"msg", "Cannot open the link here. Link copied: " + c.link}});
            const auto copied = r.Events("clipboard", {{"text", c.link}, {"ok", true}});
            EXPECT_EQ(toasts.size(), std::string(opener) == "false" ? 1u : 0u);
            EXPECT_EQ(copied.size(), toasts.size());
        }
    }
}

// A JPEG of four coloured quarters: red, green (top), blue, white (bottom).
std::string Quarters(int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = !bottom ? (right ? 0 : 255) : (right ? 255 : 0);
            p[1] = !bottom ? (right ? 255 : 0) : (right ? 255 : 0);
            p[2] = bottom ? 255 : 0;
        }
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    stbi_write_jpg_to_func(sink, &out, w, h, 3, px.data(), 95);
    return out;
}

TEST(PromoE2E, AFittedPictureShowsWholeAndTheRightWayUpInTheWindow) {
    // A big picture of 4096 pixels, kept at the page's size and uploaded a strip a frame.
    Server server(Config("bravo", "alpha", "charlie", {"alpha"}),
                  {{"charlieBigAdV1.jpg", Quarters(4096, 2304)}});
    ASSERT_GT(server.port(), 0);
    const fs::path dir = TempDir("promo-window"), png = dir / "bigad.png", script = dir / "s.script";
    std::ofstream(script)
        << "wait-for config source=server 20\nwait-for interactable obj=checkNowNewsButton 30\n"
           "call facade ShowBigAd\nwait 1\n";
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                 "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), kLoopback.begin(), kLoopback.end());
    Result r =
        RunGame({"--data-dir", (dir / "data").string(), "--scene", "Empty", "--script", script.string(),
                 "--screenshot", png.string(), "--set-deploy", "xmlUrlAndroid=" + server.Base() + "config",
                 "--set-deploy", "imagePathUrl=" + server.Base()},
                env);
    if (r.code == 2 && r.err.find("no display") != std::string::npos) GTEST_SKIP() << "no offscreen display";
    ASSERT_EQ(r.code, 0) << r.err;
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load(png.c_str(), &w, &h, &channels, 3),
                                                       stbi_image_free);
    ASSERT_TRUE(px) << png;
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    auto at = [&](int x, int y) {
        const unsigned char* p = px.get() + (static_cast<std::size_t>(y) * w + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    auto near = [](std::vector<int> got, std::vector<int> want) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 40) return false;
        return true;
    };
    // The picture fills its 1072 x 603 place in the middle of the screen: each quarter where it
    // belongs, and its edges up to the frame (no dark seam where the texture was padded).
    const int x0 = (1280 - 1072) / 2, y0 = (720 - 603) / 2;
    const std::vector<std::tuple<int, int, std::vector<int>>> probes{
        {x0 + 268, y0 + 150, {255, 0, 0}},
        {x0 + 804, y0 + 150, {0, 255, 0}},
        {x0 + 268, y0 + 452, {0, 0, 255}},
        {x0 + 804, y0 + 452, {255, 255, 255}},
        {x0 + 2, y0 + 2, {255, 0, 0}},
        {x0 + 1069, y0 + 100, {0, 255, 0}},  // the close button in the corner
        {x0 + 2, y0 + 600, {0, 0, 255}},
        {x0 + 1069, y0 + 600, {255, 255, 255}}};
    for (const auto& [x, y, want] : probes) {
        const auto got = at(x, y);
        EXPECT_TRUE(near(got, want)) << x << "," << y << ": " << got[0] << " " << got[1] << " " << got[2];
    }
}

TEST(PromoE2E, HostilePicturesAndNamesFailCleanly) {
    // Every picture the configuration names is hostile: a header announcing 5000 x 5000, a text, a
    // body over the 8 MiB limit, and a picture key that tries to climb out of the image folder.
    std::string nineMiB = std::string("\xff\xd8\xff\xe0", 4) + std::string((9u << 20) - 4, 'x');
    Server server(Config("bravo", "charlie", "alpha", {"alpha", "bravo", "charlie", "../config"}),
                  {{"alpha1.jpg", HugeHeader()},
                   {"alphaBigAdV1.jpg", HugeHeader()},
                   {"bravo1.jpg", "this is not a picture\n"},
                   {"bravoexitpic.jpg", "<html>not found</html>"},
                   {"charlie1.jpg", nineMiB},
                   {"charliefeature.jpg", nineMiB}});
    ASSERT_GT(server.port(), 0);
    const std::string b = server.Base();
    Result r = server.Play(
        "wait-for config source=server 20\n"
        "wait-for interactable obj=moreGameIcons3 30\n"
        "frames 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // What every download of the address failed with (some are tried twice: as a picture and as
    // the second choice of another).
    auto error = [&r](const std::string& url) {
        std::string why = "never tried";
        for (const auto& d : r.Events("download", {{"url", url}}))
            why = d["ok"] == false && (why == "never tried" || why == d["error"])
                      ? d["error"].get<std::string>()
                      : "mixed";
        return why;
    };
    EXPECT_EQ(error(b + "alpha1.jpg"), "too large");
    EXPECT_EQ(error(b + "alphaBigAdV1.jpg"), "too large");
    EXPECT_EQ(error(b + "bravo1.jpg"), "not a picture");
    EXPECT_EQ(error(b + "bravoexitpic.jpg"), "not a picture");
    EXPECT_EQ(error(b + "charlie1.jpg"), "too large");
    EXPECT_EQ(error(b + "charliefeature.jpg"), "too large");
    EXPECT_EQ(error(b + "..%2Fconfig1.jpg"), "HTTP 404");
    EXPECT_TRUE(r.Events("image", {{"src", b + "alpha1.jpg"}}).empty());
    for (const auto& d : r.Events("download")) EXPECT_EQ(d["ok"], false) << d;
    EXPECT_EQ(r.Events("http", {{"method", "POST"}}).size(), 1u)
        << "nothing but the configuration reached it";
    // The icon slots show the placeholder card: the catalogue is ready, the other pages are not.
    EXPECT_EQ(r.Events("image", {{"obj", "exitPics0"}, {"src", "placeholder"}}).size(), 1u);
    EXPECT_TRUE(r.Events("interactable", {{"obj", "featureSprite"}}).empty());
    EXPECT_TRUE(r.Events("promo").empty()) << "no page was asked for";
}

}  // namespace
