// The graphics quality from the player's side: the settings row and `--quality` headless, and in
// the window (drawn offscreen) the level it picks, the `startup`, `frame` and `frames` events and
// what each level's picture still shows.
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
using nlohmann::json;

namespace {

Result Headless(const fs::path& data, const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--script", "-", "--dump-store"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, {}, &script);
}

// A run in the window with `script` (written to a file), falling back to Xvfb where SDL has no
// offscreen driver; `png` when given receives the last frame.
Result Window(const fs::path& dir, const std::string& script, std::vector<std::string> extra,
              const fs::path& png = {}) {
    const fs::path file = dir / "run.script", trace = dir / "trace.jsonl";
    { std::ofstream(file) << script; }
    std::vector<std::string> args{"--data-dir", (dir / "data").string(), "--script", file.string()};
    if (!png.empty()) args.insert(args.end(), {"--screenshot", png.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return RunInWindow(args, trace);
}

struct Picture {
    int w = 0, h = 0;
    std::shared_ptr<unsigned char> px;
    float Luma(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = px.get() + (static_cast<std::size_t>(y) * w + x) * 3;
                sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            }
        return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
    }
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F match) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += match(px.get() + (static_cast<std::size_t>(y) * w + x) * 3);
        return n;
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int channels = 0;
    if (unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &channels, 3))
        p.px.reset(data, stbi_image_free);
    return p;
}

TEST(GraphicsE2E, TheSettingsRowChoosesALevelAndKeepsItInTheProfile) {
    const fs::path data = TempDir("quality-choice");
    Result r = Headless(data, "wait 0.3\ntap Onsettings\nwait 0.5\ntap QualityMedium\nwait 0.1\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("store", {{"key", "GraphicsQuality"}, {"str", "medium"}}).size(), 1u);
    EXPECT_FALSE(r.Events("sound", {{"name", "ButtonClick"}}).empty());
    EXPECT_NE(r.out.find("\"GraphicsQuality\":\"medium\""), std::string::npos) << r.out;
    // A run with the option leaves the stored choice as it is.
    Result next = Headless(data, "wait 0.3\n", {"--quality", "low"});
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.out.find("\"GraphicsQuality\":\"medium\""), std::string::npos) << next.out;
}

TEST(GraphicsE2E, BadQualityAndOverlayValuesStopTheRunWithAClearError) {
    Result r = Headless(TempDir("quality-bad"), "wait 0.1\n", {"--quality", "ultra"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--quality: takes low, medium or high, not \"ultra\""), std::string::npos) << r.err;
    Result o = Headless(TempDir("overlay-bad"), "call overlay sideways\n");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("overlay takes on, off or toggle"), std::string::npos) << o.err;
    Result ok = Headless(TempDir("overlay-ok"), "call overlay on\nwait 0.1\ncall overlay toggle\n");
    EXPECT_EQ(ok.code, 0) << ok.err;
}

// Mesa's software renderer picks low; the frame figures arrive every second and at the end.
TEST(GraphicsE2E, TheWindowTracesItsStartAndItsFrameTimesAtTheLevelInUse) {
    const fs::path dir = TempDir("frames");
    Result r = Window(dir, "call overlay on\nwait 2.6\n", {});
    ASSERT_EQ(r.code, 0) << r.err;
    auto start = r.Events("startup");
    ASSERT_EQ(start.size(), 1u);
    for (const char* part : {"window", "renderer", "load", "draw"})
        EXPECT_GE(start[0][part].get<double>(), 0) << part;
    EXPECT_GE(start[0]["total"].get<double>(), start[0]["draw"].get<double>());
    auto frames = r.Events("frame");
    ASSERT_GE(frames.size(), 2u);
    for (const json& f : frames) {
        EXPECT_GT(f["fps"].get<double>(), 0);
        EXPECT_LE(f["p50"].get<double>(), f["p99"].get<double>());
        EXPECT_LE(f["p99"].get<double>(), f["max"].get<double>());
        EXPECT_GT(f["scale"].get<double>(), 0);
        EXPECT_LE(f["scale"].get<double>(), 1);
    }
    const std::string level = frames[0]["quality"];
    EXPECT_TRUE(level == "low" || level == "medium" || level == "high") << level;
    auto summary = r.Events("frames");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_GT(summary[0]["count"].get<int>(), 20);
    EXPECT_EQ(summary[0]["quality"], level);
    EXPECT_LT(r.trace.back()["f"].get<int>() - summary[0]["f"].get<int>(), 2) << "at the end of the run";

    Result chosen = Window(TempDir("frames-high"), "wait 1.3\n", {"--quality", "high"});
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    auto high = chosen.Events("frame");
    ASSERT_FALSE(high.empty());
    EXPECT_EQ(high[0]["quality"], "high");
}

// Every level draws the same race: the HUD, the player's red car and its shadow on the road. (The
// name page that a fresh profile opens with is closed first.)
TEST(GraphicsE2E, EveryLevelShowsTheHudTheCarAndItsShadow) {
    auto white = [](const unsigned char* c) { return c[0] > 225 && c[1] > 225 && c[2] > 225; };
    auto red = [](const unsigned char* c) { return c[0] > 150 && c[1] < 90 && c[2] < 90; };
    auto green = [](const unsigned char* c) { return c[1] > 180 && c[0] < 150 && c[2] < 170; };
    for (const char* level : {"low", "medium", "high"}) {
        const fs::path dir = TempDir(std::string("level-") + level);
        const fs::path png = dir / "race.png";
        Result r =
            Window(dir,
                   "wait 0.3\ntap ClouseProfile\nwait 0.6\ntap TapToPlay\nframes 1\ntap ChangeGearTo1\n"
                   "wait-for text obj=textStartCounter text= 120\nwait 1.5\n",
                   {"--quality", level, "--scene", "InGames"}, png);
        ASSERT_EQ(r.code, 0) << level << ": " << r.err;
        Picture p = Load(png);
        ASSERT_TRUE(p.px) << level;
        ASSERT_EQ(p.w, 1280);
        EXPECT_GT(p.Count(25, 17, 215, 71, white), 150) << level << ": the LEVEL label";
        EXPECT_GT(p.Count(90, 580, 290, 660, green), 300) << level << ": the speed readout";
        EXPECT_GT(p.Count(440, 300, 840, 560, red), 2000) << level << ": the player's car";
        // The road under the car's tail is in its shadow; the road to its right, in the sun.
        const float under = p.Luma(590, 425, 690, 440), beside = p.Luma(760, 425, 860, 445);
        EXPECT_LT(under, beside * 0.8f) << level << ": under the car " << under << ", beside it " << beside;
    }
}

}  // namespace
