// Graphics quality (which level is in use and what is kept), the frame meter's figures and the
// adaptive render scale. None of these need a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/context.h"
#include "platform/render/frame_meter.h"
#include "platform/render/graphics_quality.h"
#include "platform/store/store.h"

using namespace rl;

namespace {

// A run of its own: a fresh context with a store in memory.
struct QualityWorld {
    Context context;
    // Declared after the context, so it is destroyed before it.
    std::unique_ptr<Store> store = Store::InMemory();
    QualityWorld() { Store::SetCurrent(store.get()); }
    // The body runs before the members are destroyed, so the current store is cleared while the
    // store still exists and no pointer to a dead store remains.
    ~QualityWorld() { Store::SetCurrent(nullptr); }
};

TEST(GraphicsQuality, TheLevelInUseFollowsTheChoiceThenTheCommandLineThenTheStoreThenTheRenderer) {
    struct Case {
        std::optional<Quality> stored, commandLine, chosen;
        Quality pick, expected;
    };
    // The rows add one source at a time. In the fifth, the store says medium, the command line
    // high and the renderer high, yet the player's choice of low wins.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, Quality::Low, Quality::Low},
        {std::nullopt, std::nullopt, std::nullopt, Quality::High, Quality::High},
        {Quality::Medium, std::nullopt, std::nullopt, Quality::Low, Quality::Medium},
        {Quality::Medium, Quality::High, std::nullopt, Quality::Low, Quality::High},
        {Quality::Medium, Quality::High, Quality::Low, Quality::High, Quality::Low},
        {std::nullopt, Quality::Medium, std::nullopt, Quality::Low, Quality::Medium},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A new world for each row, since a choice or stored level left from the row before would
        // outrank the renderer's pick.
        QualityWorld w;
        if (c.stored) PlayerPrefs::SetString(GraphicsQuality::kStoreKey, GraphicsQuality::Name(*c.stored));
        GraphicsQuality::SetRendererPick(c.pick);
        GraphicsQuality::SetCommandLine(c.commandLine);
        if (c.chosen) GraphicsQuality::Choose(*c.chosen);
        EXPECT_EQ(GraphicsQuality::Current(), c.expected) << "case " << i;
    }
}

TEST(GraphicsQuality, AChoiceIsKeptInTheProfileAndAnUnknownStoredValueIsIgnored) {
    QualityWorld w;
    GraphicsQuality::SetRendererPick(Quality::Low);
    GraphicsQuality::Choose(Quality::Medium);
    EXPECT_EQ(PlayerPrefs::GetString("GraphicsQuality"), "medium");
    // The new context knows neither the choice nor the renderer's pick of the first run. It is
    // given the same store, so the medium it reports can come from the stored name alone.
    Context next;  // the next run, on the same profile
    Store::SetCurrent(w.store.get());
    EXPECT_EQ(GraphicsQuality::Current(), Quality::Medium);
    PlayerPrefs::SetString("GraphicsQuality", "ultra");
    // With "ultra" rejected, the pick is the next source in line, and this context has not had one
    // yet.
    GraphicsQuality::SetRendererPick(Quality::Low);
    EXPECT_EQ(GraphicsQuality::Current(), Quality::Low);
    Store::SetCurrent(nullptr);
}

TEST(GraphicsQuality, NamesAndSoftwareRenderers) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
        EXPECT_EQ(GraphicsQuality::Parse(GraphicsQuality::Name(q)), q);
    // Parsing is exact: a capital letter, a trailing space or an empty text is refused rather than
    // mended.
    for (const char* bad : {"", "Low", "ultra", "low "}) EXPECT_FALSE(GraphicsQuality::Parse(bad)) << bad;
    for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "SwiftShader Device (Subzero)",
                             "Software Rasterizer"})
        EXPECT_TRUE(GraphicsQuality::IsSoftwareRenderer(soft)) << soft;
    // The AMD name contains "LLVM" just as the llvmpipe one does, so that word alone must not mark
    // a renderer as software.
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                            "AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)"})
        EXPECT_FALSE(GraphicsQuality::IsSoftwareRenderer(gpu)) << gpu;
}

// Samples, shadow size and least scale may be equal between neighbouring levels, but the shadow
// taps must rise strictly with each one.
TEST(GraphicsQuality, LowerLevelsNeverCostMoreThanHigherOnes) {
    const QualityLevel& low = GraphicsQuality::Level(Quality::Low);
    const QualityLevel& medium = GraphicsQuality::Level(Quality::Medium);
    const QualityLevel& high = GraphicsQuality::Level(Quality::High);
    EXPECT_LE(low.samples, medium.samples);
    EXPECT_LE(medium.samples, high.samples);
    EXPECT_LE(low.shadowSize, medium.shadowSize);
    EXPECT_LE(medium.shadowSize, high.shadowSize);
    EXPECT_LT(low.shadowTaps, medium.shadowTaps);
    EXPECT_LT(medium.shadowTaps, high.shadowTaps);
    EXPECT_FALSE(low.postPass);
    EXPECT_GT(low.shadowSize, 0) << "low keeps the shadows under the cars";
    EXPECT_LE(low.minScale, medium.minScale);
    EXPECT_LE(medium.minScale, high.minScale);
}

TEST(FrameMeter, PercentilesOverTheLastSecondsAndTheRun) {
    FrameMeter m;
    // 100 frames a second apart by 10 ms: 98 of 10 ms, one of 20 ms and one of 40 ms.
    double t = 0;
    for (int i = 0; i < 100; ++i) {
        const float ms = i == 50 ? 20.0f : i == 70 ? 40.0f : 10.0f;
        m.Add(t += 0.01, {.frameMs = ms, .cpuMs = ms / 2, .gpuMs = -1});
    }
    // The run lasts one second, so a window of 5 takes in all frames. Sorted, they are 98 times
    // 10, then 20 and 40: the 99th of 100 is 20, and two frames over the budget make a share of
    // 0.02.
    const FrameMeter::Figures recent = m.Recent(t, 5);
    EXPECT_EQ(recent.frames, 100);
    EXPECT_FLOAT_EQ(recent.p50, 10);
    EXPECT_FLOAT_EQ(recent.p99, 20);
    EXPECT_FLOAT_EQ(recent.max, 40);
    EXPECT_FLOAT_EQ(recent.over, 0.02f);
    EXPECT_LT(recent.gpu, 0) << "no frame had a driver time";
    const FrameMeter::Figures run = m.Run();
    EXPECT_EQ(run.frames, 100);
    EXPECT_NEAR(run.p50, 10, 0.051) << "to the bin of 0.05 ms";
    EXPECT_NEAR(run.p99, 20, 0.051);
    EXPECT_FLOAT_EQ(run.max, 40);
    EXPECT_FLOAT_EQ(run.over, 0.02f);
    // The rate comes from the time stamps, 0.01 s apart. The mean frame time of 10.4 ms would give
    // about 96, outside the tolerance.
    EXPECT_NEAR(run.fps, 100, 0.5);
    // The last half second only.
    EXPECT_EQ(m.Recent(t, 0.5).frames, 50);
}

TEST(FrameMeter, OneReportASecondWithThatSecondsFrames) {
    FrameMeter m;
    std::vector<FrameMeter::Figures> reports;
    double t = 0;
    for (int i = 0; i < 300; ++i) {  // 3 s: 60 fps, then 30 fps, then 60 fps
        const double step = i < 60 ? 1.0 / 60 : i < 90 ? 1.0 / 30 : 1.0 / 60;
        m.Add(t += step, {.frameMs = static_cast<float>(step * 1000)});
        // Asked after every frame, but it yields figures just when a second has filled up.
        if (auto f = m.SecondDue(t)) reports.push_back(*f);
    }
    ASSERT_GE(reports.size(), 3u);
    EXPECT_NEAR(reports[0].fps, 60, 2);
    EXPECT_NEAR(reports[1].fps, 30, 2);
    // A median of 33.3 ms shows that the second report holds none of the 16.7 ms frames before it.
    EXPECT_NEAR(reports[1].p50, 33.3, 0.1);
    EXPECT_NEAR(reports[2].fps, 60, 2);
}

// Feeds `n` frames and returns the scale after them; a frame takes `ms` at the full size and, where
// the pixels are what costs, that times the share of the pixels drawn.
float Feed(AdaptiveScale& a, int n, float ms, float minScale, bool pixelsCost = true) {
    float s = a.scale();
    // The cost uses the scale the frame was drawn at, the one returned by the call before: 25 ms
    // at scale 0.7 becomes 25 * 0.49 = 12.25.
    for (int i = 0; i < n; ++i) s = a.Next(pixelsCost ? ms * s * s : ms, minScale);
    return s;
}

TEST(AdaptiveScale, StepsDownWhileFramesKeepMissingAndNotBelowTheLevelsLeast) {
    AdaptiveScale a;
    EXPECT_EQ(Feed(a, 10, 12, 0.5f), 1.0f) << "frames within the budget keep the full size";
    EXPECT_LT(Feed(a, 20, 40, 0.5f), 1.0f) << "a second of missed frames steps down";
    // At 0.5 an 80 ms frame still costs 80 * 0.25 = 20 ms and misses the budget, so the least
    // scale is what stops the descent.
    EXPECT_EQ(Feed(a, 1000, 80, 0.5f), 0.5f);
    AdaptiveScale b;
    EXPECT_EQ(Feed(b, 1000, 80, 0.7f), 0.7f);
    AdaptiveScale c;
    EXPECT_EQ(Feed(c, 1000, 80, 0.75f), 0.85f) << "the smallest step at or above the least";
}

TEST(AdaptiveScale, StopsWhereTheFramesFit) {
    AdaptiveScale a;
    // 25 ms at the full size is 12.25 ms at 0.7 and 18 ms at 0.85.
    EXPECT_EQ(Feed(a, 2000, 25, 0.5f), 0.7f);
}

TEST(AdaptiveScale, AFewSlowFramesAreNoTrend) {
    AdaptiveScale a;
    // 60 of the 600 frames miss, but evenly spread, so no run of misses builds up.
    for (int i = 0; i < 600; ++i) a.Next(i % 10 == 0 ? 30.0f : 10.0f, 0.5f);
    EXPECT_EQ(a.scale(), 1.0f) << "one frame in ten over the budget";
}

TEST(AdaptiveScale, AStepThatDoesNotPayIsTakenBackAndTriedAgainLater) {
    AdaptiveScale a;
    int downs = 0, fullFrames = 0;
    float last = 1;
    // A smaller scale saves nothing here, so each step down has to be undone. Fewer than 200 of
    // the 3000 frames may be spent on such tries.
    for (int i = 0; i < 3000; ++i) {  // frames of 25 ms whatever the scale
        const float s = a.Next(25, 0.5f);
        if (s < last) ++downs;
        if (s == 1.0f) ++fullFrames;
        last = s;
    }
    EXPECT_EQ(a.scale(), 1.0f);
    EXPECT_GE(downs, 1);
    EXPECT_LE(downs, 3) << "each try waits twice as long as the one before";
    EXPECT_GT(fullFrames, 2800);
}

TEST(AdaptiveScale, StepsBackUpWhenTheLargerStepWouldFitAndNotWhenItWouldNot) {
    AdaptiveScale a;
    Feed(a, 1000, 80, 0.5f);
    ASSERT_EQ(a.scale(), 0.5f);
    // At 0.5 a frame of 12 ms would be 12 * (0.6 / 0.5)^2 = 17.3 ms at 0.6: no room.
    EXPECT_EQ(Feed(a, 1000, 12, 0.5f, false), 0.5f);
    // Frames of 6 ms leave room for every step up to the full size.
    EXPECT_EQ(Feed(a, 3000, 6, 0.5f, false), 1.0f);
}

TEST(AdaptiveScale, ALowerLeastOfANewLevelAppliesAtOnce) {
    AdaptiveScale a;
    Feed(a, 1000, 80, 0.5f);
    // One call suffices: the scale stands at 0.5, the least is now 0.7, and the limit applies
    // without waiting for a trend.
    EXPECT_EQ(a.Next(25, 0.7f), 0.7f);
}

// Gaps of `n` presents from a generator of the i-th gap.
template <class Gap>
std::vector<float> Gaps(int n, Gap gap) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(gap(i));
    return out;
}

TEST(PresentPacing, TellsADisplaysRefreshesFromPresentsThatLandWhereverTheWorkEnds) {
    const float r = FrameMeter::kBudgetMs;
    struct Case {
        const char* what;
        std::vector<float> gaps;
        bool paced;
    };
    // What counts is whether the gaps gather near whole multiples of a refresh, not whether they
    // are even. The hidden window's gaps are all 0.4 ms, perfectly even, yet far below one refresh
    // and so not paced.
    const Case cases[] = {
        {"vsync, frames that fit", Gaps(30, [&](int i) { return r + (i % 3 - 1) * 0.3f; }), true},
        {"vsync, one frame in four a refresh late", Gaps(30, [&](int i) { return i % 4 ? r : 2 * r; }), true},
        {"vsync, frames of two refreshes", Gaps(30, [&](int i) { return 2 * r + (i % 2) * 0.5f; }), true},
        {"presents at once, light frames", Gaps(30, [](int i) { return 6.0f + (i % 5); }), false},
        {"presents at once, a loaded software renderer",
         Gaps(30, [](int i) { return 9.0f + static_cast<float>((i * 5) % 14); }), false},
        {"a hidden window's presents", Gaps(30, [](int) { return 0.4f; }), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PresentPacing::LooksPaced(c.gaps), c.paced) << c.what;
}

TEST(PresentPacing, JudgesAtTheStartFollowsAPacedDisplayAndChecksAgainWhileItWaitsItself) {
    const float r = FrameMeter::kBudgetMs;
    PresentPacing p;
    EXPECT_FALSE(p.WindowWaits()) << "the first presents are judged without the window's wait";
    // Gaps of 8 to 11 ms fit no refresh, so after one full window the verdict is "not paced" and
    // the window has to wait by itself.
    for (int i = 0; i < PresentPacing::kWindow; ++i) p.Presented(8.0f + (i % 4));
    EXPECT_FALSE(p.paced());
    EXPECT_TRUE(p.WindowWaits());
    // Later (the window moved to a display that paces): judged again after a while.
    int waited = 0;
    // The window goes on waiting for about kRecheckEvery presents, then drops its wait for kWindow
    // presents. Gaps stretched by its own wait would look like a display's pacing and spoil the
    // verdict.
    for (int i = 0; i < PresentPacing::kRecheckEvery + PresentPacing::kWindow; ++i) {
        waited += p.WindowWaits() ? 1 : 0;
        p.Presented(r);
    }
    EXPECT_TRUE(p.paced());
    EXPECT_FALSE(p.WindowWaits());
    EXPECT_GE(waited, PresentPacing::kRecheckEvery - 1);
    // The display stops pacing (the window is hidden): noticed within one judging.
    for (int i = 0; i < PresentPacing::kWindow; ++i) p.Presented(0.5f);
    // No recheck period passes first: while the display paces, the window adds no wait of its own,
    // so the gaps can be judged as they come.
    EXPECT_FALSE(p.paced());
    EXPECT_TRUE(p.WindowWaits());
}

}  // namespace
