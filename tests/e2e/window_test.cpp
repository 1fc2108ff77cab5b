// The game in its window, drawn offscreen: a screenshot of the render demo read back
// and looked at, and the refusal to start without a display.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "tests/e2e/harness.h"

using namespace e2e;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::shared_ptr<unsigned char> px;
    const unsigned char* at(int x, int y) const {
        return px.get() + (static_cast<std::size_t>(y) * w + x) * 3;
    }
    float luma(int x, int y) const {
        const unsigned char* p = at(x, y);
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    // Pixels in the box (top-left origin, as the file stores rows) that match.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F match) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += match(at(x, y)) ? 1 : 0;
        return n;
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &channels, 3);
    if (data) p.px.reset(data, stbi_image_free);
    return p;
}

// Runs a scene in the window and writes a screenshot; falls back to Xvfb where SDL
// has no offscreen driver.
Result Screenshot(const fs::path& dir, const fs::path& png, const std::string& script,
                  const std::string& scene = "RenderDemo") {
    fs::path file = dir / "shot.script";
    { std::ofstream(file) << script; }
    const fs::path trace = dir / "trace.jsonl";
    std::vector<std::string> args{"--scene",  scene,         "--data-dir",   (dir / "data").string(),
                                  "--script", file.string(), "--screenshot", png.string()};
    return RunInWindow(args, trace);
}

auto dark = [](const unsigned char* c) { return c[0] < 40 && c[1] < 45 && c[2] < 60; };
auto green = [](const unsigned char* c) { return c[1] > 180 && c[0] < 150 && c[2] < 170; };
auto red = [](const unsigned char* c) { return c[0] > 190 && c[1] < 90 && c[2] < 90; };
auto white = [](const unsigned char* c) { return c[0] > 225 && c[1] > 225 && c[2] > 225; };
auto yellow = [](const unsigned char* c) { return c[0] > 200 && c[1] > 150 && c[2] < 90; };

TEST(WindowE2E, TheScreenshotShowsTheSceneUprightAndTheHudOverIt) {
    fs::path dir = TempDir("shot");
    fs::path png = dir / "demo.png";
    Result r = Screenshot(dir, png, "wait 0.4\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Picture p = Load(png);
    ASSERT_TRUE(p.px) << "no PNG at " << png;
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    // Upright (rows top-down): the sky is at the top, brighter than the road at the bottom.
    float sky = 0, road = 0;
    for (int x = 400; x < 900; x += 10) {
        sky += p.luma(x, 120);
        road += p.luma(x, 700);
    }
    EXPECT_GT(sky, road * 1.3f) << "sky " << sky / 50 << ", road " << road / 50;

    // The speedometer (bottom left): its dark face, the green readout and the red band.
    const int area = 300 * 300;
    EXPECT_GT(p.Count(40, 420, 340, 720, dark), area / 5) << "the dial's face";
    EXPECT_GT(p.Count(90, 580, 290, 660, green), 300) << "the speed readout";
    EXPECT_GT(p.Count(190, 420, 340, 580, red), 300) << "the red band of the scale";
    // The gear gate (bottom right) and the level label (top left) are drawn too.
    EXPECT_GT(p.Count(940, 445, 1240, 695, dark), 300 * 250 / 6) << "the gear gate's panel";
    EXPECT_GT(p.Count(25, 17, 215, 71, white), 150) << "the LEVEL label";
}

// The race scene a moment after the start, in gear 1: the HUD is up and shows the race. (The
// countdown is waited for by its end, so a slow software renderer only makes the test slower.) The
// name page that a fresh profile opens with is closed first.
TEST(WindowE2E, TheScreenshotOfARaceInProgressShowsItsHud) {
    fs::path dir = TempDir("race-shot");
    fs::path png = dir / "race.png";
    Result r =
        Screenshot(dir, png,
                   "wait 0.3\ntap ClouseProfile\nwait 0.6\ntap TapToPlay\nframes 1\ntap ChangeGearTo1\n"
                   "wait-for text obj=textStartCounter text= 120\nwait 1.5\n",
                   "InGames");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Events("gear", {{"gear", 1}}).size(), 1u);
    ASSERT_FALSE(r.Events("text", {{"obj", "textStartCounter"}, {"text", ""}}).empty()) << "the race started";
    Picture p = Load(png);
    ASSERT_TRUE(p.px) << "no PNG at " << png;
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    // Top: the level label; the garage's coin bar has slid away; the countdown figure is gone from
    // the middle.
    EXPECT_GT(p.Count(25, 17, 215, 71, white), 150) << "the LEVEL label";
    EXPECT_LT(p.Count(1055, 24, 1095, 64, yellow), 30) << "the coin bar is gone";
    EXPECT_LT(p.Count(490, 160, 790, 360, yellow), 200) << "no countdown figure left";
    // Bottom left: the dial's face, the red band and a green readout of a moving car.
    EXPECT_GT(p.Count(40, 420, 340, 720, dark), 300 * 300 / 5) << "the dial's face";
    EXPECT_GT(p.Count(190, 420, 340, 580, red), 300) << "the red band of the scale";
    EXPECT_GT(p.Count(90, 580, 290, 660, green), 300) << "the speed readout";
    // Bottom right: the gate's panel, the chrome knob in gear 1's slot and its lit label.
    EXPECT_GT(p.Count(940, 440, 1240, 700, dark), 300 * 260 / 8) << "the gear gate's panel";
    EXPECT_GT(p.Count(985, 465, 1035, 515, white), 40) << "the knob in gear 1's slot";
    EXPECT_GT(p.Count(995, 444, 1025, 468, yellow), 20) << "gear 1's label lit";
    EXPECT_LT(p.Count(1155, 680, 1185, 704, yellow), 5) << "neutral's label no longer lit";
    // The middle: the player's red car on the strip.
    EXPECT_GT(p.Count(440, 300, 840, 560, red), 2000) << "the player's car";
}

TEST(WindowE2E, WithoutADisplayTheGameSaysSoAndStops) {
    fs::path dir = TempDir("nodisplay");
    Result r = RunGame({"--data-dir", (dir / "data").string(), "--until", "1"},
                       {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("redline: no display"), std::string::npos) << r.err;
}

TEST(WindowE2E, AScreenshotNeedsTheWindow) {
    fs::path dir = TempDir("headless-shot");
    Result r = RunGame(
        {"--headless", "--data-dir", (dir / "data").string(), "--screenshot", (dir / "x.png").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--screenshot needs the window"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

// The game drawn at five window sizes: the start screen and the race's HUD (the frame-time overlay
// on) have every control a player can reach on the screen, whole and free, as the window itself
// lays the texts out; the picture has the window's size.
TEST(WindowE2E, EachWindowSizeDrawsTheStartScreenAndTheHudWithEveryControlFree) {
    for (const char* size : {"1280x720", "1920x1080", "800x600", "560x700", "1280x420"}) {
        SCOPED_TRACE(size);
        fs::path dir = TempDir(std::string("size-") + size);
        fs::path png = dir / "race.png";
        {
            std::ofstream(dir / "shot.script")
                << "wait 0.3\ntap ClouseProfile\nwait 0.6\ncall layoutcheck\n"
                   "call overlay on\ntap TapToPlay\nframes 1\ntap ChangeGearTo1\n"
                   "wait-for text obj=textStartCounter text= 120\nwait 0.5\n"
                   "call layoutcheck\n";
        }
        Result r =
            RunInWindow({"--scene", "InGames", "--data-dir", (dir / "data").string(), "--script",
                         (dir / "shot.script").string(), "--window-size", size, "--screenshot", png.string()},
                        dir / "trace.jsonl");
        ASSERT_EQ(r.code, 0) << r.err;
        auto checks = r.Events("layoutcheck");
        ASSERT_EQ(checks.size(), 2u);
        const std::string s = size;
        const int w = std::stoi(s.substr(0, s.find('x'))), h = std::stoi(s.substr(s.find('x') + 1));
        for (const auto& c : checks) {
            EXPECT_EQ(c["w"], w);
            EXPECT_EQ(c["h"], h);
            EXPECT_GT(c["checked"].get<int>(), 0);
            EXPECT_EQ(c["problems"], nlohmann::json::array()) << c.dump();
        }
        Picture p = Load(png);
        ASSERT_TRUE(p.px);
        EXPECT_EQ(p.w, w);
        EXPECT_EQ(p.h, h);
    }
}

// F11 (and Alt+Enter) switch fullscreen, kept in the profile: the next start comes up as it was left.
TEST(WindowE2E, FullscreenIsKeptInTheProfileForTheNextStart) {
    fs::path dir = TempDir("fullscreen");
    auto run = [&](const std::string& script) {
        { std::ofstream(dir / "fs.script") << script; }
        return RunInWindow({"--scene", "Empty", "--data-dir", (dir / "data").string(), "--script",
                            (dir / "fs.script").string()},
                           dir / "trace.jsonl");
    };
    Result first = run("frames 2\ncall fullscreen toggle\nframes 2\n");
    ASSERT_EQ(first.code, 0) << first.err;
    auto on = first.Events("fullscreen");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]["on"], true);
    EXPECT_EQ(first.Events("store", {{"key", "Fullscreen"}, {"str", "On"}}).size(), 1u);
    Result second = run("frames 3\ncall fullscreen off\nframes 2\n");
    ASSERT_EQ(second.code, 0) << second.err;
    auto again = second.Events("fullscreen");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]["on"], true) << "the next start comes up fullscreen";
    EXPECT_EQ(again[1]["on"], false);
    EXPECT_EQ(second.Events("store", {{"key", "Fullscreen"}}).back()["str"], "Off");
    // Headless there is no window to switch.
    const std::string ask = "call fullscreen on\n";
    Result headless = RunGame({"--headless", "--data-dir", (dir / "h").string(), "--script", "-"}, {}, &ask);
    EXPECT_EQ(headless.code, 2);
    EXPECT_NE(headless.err.find("needs the window"), std::string::npos) << headless.err;
}

}  // namespace
