#pragma once
// Frame times of the window: the last seconds for the on-screen overlay, the figures of every
// second for the `frame` trace event, and the spread of the whole run. A frame's time runs from
// the start of its work to its present, without the wait that paces the window to 60 frames a
// second; with vsync the wait for the display is part of it.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace rl {

class FrameMeter {
public:
    static constexpr float kBudgetMs = 1000.0f / 60.0f;

    struct Frame {
        float frameMs = 0;
        float cpuMs = 0;   // the frame's own work up to the present call (game and draw calls)
        float gpuMs = -1;  // the driver's time for the frame's drawing; below 0: not reported
    };
    struct Figures {
        int frames = 0;
        double fps = 0;  // frames per second of the span
        float p50 = 0, p99 = 0, max = 0;
        float over = 0;  // share of frames over the budget, 0..1
        float cpu = 0;   // mean
        float gpu = -1;  // mean of the frames that had one; below 0: none had
    };

    // One presented frame at `now` (seconds on a steady clock).
    void Add(double now, const Frame& f);
    // The frames of the last `seconds` before `now`.
    Figures Recent(double now, double seconds) const;
    // Every frame since the first Add.
    Figures Run() const;
    // The figures of the frames since the previous report, once at least a second has passed
    // since it (the first report a second after the first frame).
    std::optional<Figures> SecondDue(double now);

private:
    struct Entry {
        double at;
        Frame f;
    };
    static constexpr float kBinMs = 0.05f;
    static constexpr int kBins = 20000;  // up to 1 s; longer frames land in the last bin

    static Figures Of(const std::vector<Frame>& frames, double span);

    std::deque<Entry> recent_;  // the last kKeepSeconds
    std::vector<std::uint32_t> bins_ = std::vector<std::uint32_t>(kBins, 0);
    std::int64_t runFrames_ = 0, runOver_ = 0;
    float runMax_ = 0;
    double runCpu_ = 0, runGpu_ = 0;
    std::int64_t runGpuFrames_ = 0;
    double first_ = -1, last_ = -1;
    double reportedAt_ = -1;
    std::vector<Frame> second_;
};

// Whether the present waits for the display. Some drivers (offscreen ones, software ones under a
// virtual display) accept a swap interval and present at once; the window then holds 60 frames a
// second itself. Judged from the spacing of the presents while the window does not wait itself:
// for its first frames, and for a few frames every while later; presents a display paces land on
// its refreshes (one, two or three apart) with little spread, where a driver that presents at once
// leaves them wherever the work ends. A display that stops pacing (a hidden window) is noticed
// within a few frames, as the window then does not wait itself.
class PresentPacing {
public:
    static constexpr int kWindow = 30;         // presents judged at a time
    static constexpr int kRecheckEvery = 600;  // presents between two checks while not paced

    // The time between the last two presents, the window's own wait taken out.
    void Presented(float gapMs);
    // Whether the display paces the presents (as last judged).
    bool paced() const { return paced_; }
    // Whether the window waits itself after this present: not while the display paces, nor while
    // the presents are being judged.
    bool WindowWaits() const { return !paced_ && !judging_; }
    // Whether these gaps are a paced display's: at least four in five within an eighth of a
    // refresh of one to three refreshes.
    static bool LooksPaced(const std::vector<float>& gapsMs);

private:
    bool paced_ = false;
    bool judging_ = true;
    int sinceJudged_ = 0;
    std::vector<float> gaps_;
};

// Whether the window shows its frame-time overlay (F3 toggles it).
class FrameOverlay {
public:
    static bool shown();
    static void SetShown(bool on);
};

// The render scale that keeps frames within the budget: steps down when frames keep missing it
// and back up when the frames would still fit at the next larger step. A step down is kept only
// when it pays: if the frames after it are not at least a tenth faster than before, the scale goes
// back and the next try waits, twice as long each time (a driver that pays for drawing into a
// texture more than for the pixels saved, as software renderers do, keeps the full size).
class AdaptiveScale {
public:
    static constexpr float kSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};

    // Feeds one frame's time and returns the scale for the next frames, never below `minScale`
    // (its step, or the smallest step at or above it).
    float Next(float frameMs, float minScale);
    float scale() const { return kSteps[step_]; }
    void Reset() { *this = AdaptiveScale{}; }

private:
    static constexpr int kWindow = 20;     // frames judged together
    static constexpr int kMissesDown = 4;  // misses within a window that step down
    static constexpr int kSettle = 15;     // frames ignored after a change
    static constexpr int kTrial = 30;      // frames that judge a step down
    static constexpr int kCalmUp = 120;    // frames that must fit before a step up
    static constexpr int kCalmAfterDown = 240;
    static constexpr int kFirstBackOff = 600;  // frames before trying again after a step that did not pay
    static constexpr int kLastBackOff = 9600;

    void Change(int step, bool down);

    int step_ = 0;
    int frames_ = 0, misses_ = 0;
    double windowSum_ = 0;  // the frame times of the current window
    int settle_ = 0;
    int calm_ = 0, calmNeeded_ = kCalmUp;
    float calmMax_ = 0;
    // A step down on trial: the mean frame time before it, and the frames since.
    bool trial_ = false;
    float before_ = 0;
    int trialFrames_ = 0;
    double trialSum_ = 0;
    int backOff_ = kFirstBackOff, waitDown_ = 0;
};

}  // namespace rl
