/*
 * Turns presented frame times into statistics, and decides from the same 60 Hz budget the render
 * scale and whether the display paces the presents. FrameMeter::Add feeds three stores: a
 * time-limited queue read by Recent, a list emptied by SecondDue, and bins with running sums read
 * by Run, which gives percentiles of a long run without keeping its frames. AdaptiveScale and
 * PresentPacing are separate state machines that share only the budget constant with the meter.
 */
#include "platform/render/frame_meter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/context.h"

namespace rl {
namespace {

constexpr double kKeepSeconds = 10;

// The nearest-rank percentile of sorted values.
float Percentile(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0;
    // The rank counts from 1: five values at p 0.5 give ceil(2.5) = 3, so index 2.
    auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

FrameMeter::Figures FrameMeter::Of(const std::vector<Frame>& frames, double span) {
    Figures out;
    out.frames = static_cast<int>(frames.size());
    if (frames.empty()) return out;
    std::vector<float> ms;
    ms.reserve(frames.size());
    double cpu = 0, gpu = 0;
    int gpuFrames = 0, over = 0;
    for (const Frame& f : frames) {
        ms.push_back(f.frameMs);
        cpu += f.cpuMs;
        if (f.gpuMs >= 0) gpu += f.gpuMs, ++gpuFrames;
        if (f.frameMs > kBudgetMs) ++over;
    }
    std::sort(ms.begin(), ms.end());
    out.p50 = Percentile(ms, 0.5);
    out.p99 = Percentile(ms, 0.99);
    out.max = ms.back();
    out.over = static_cast<float>(over) / static_cast<float>(frames.size());
    out.cpu = static_cast<float>(cpu / static_cast<double>(frames.size()));
    out.gpu = gpuFrames ? static_cast<float>(gpu / gpuFrames) : -1.0f;
    out.fps = span > 0 ? static_cast<double>(frames.size()) / span : 0;
    return out;
}

void FrameMeter::Add(double now, const Frame& f) {
    if (first_ < 0) first_ = now;
    last_ = now;
    recent_.push_back({now, f});
    while (!recent_.empty() && recent_.front().at < now - kKeepSeconds) recent_.pop_front();
    second_.push_back(f);

    // Negative times become 0 to keep the index valid; 16.72 ms lands in bin 334 and 1500 ms in
    // the last, 19999.
    const float ms = std::max(f.frameMs, 0.0f);
    const auto bin = static_cast<std::size_t>(std::min(static_cast<int>(ms / kBinMs), kBins - 1));
    ++bins_[bin];
    ++runFrames_;
    if (ms > kBudgetMs) ++runOver_;
    runMax_ = std::max(runMax_, ms);
    runCpu_ += f.cpuMs;
    if (f.gpuMs >= 0) runGpu_ += f.gpuMs, ++runGpuFrames_;
}

FrameMeter::Figures FrameMeter::Recent(double now, double seconds) const {
    std::vector<Frame> frames;
    for (auto it = recent_.rbegin(); it != recent_.rend() && it->at > now - seconds; ++it)
        frames.push_back(it->f);
    // Early in a run the span is cut to the time since the first frame: 2 s in, a 5 s request
    // divides by 2.
    const double span = std::min(seconds, first_ >= 0 ? now - first_ : 0.0);
    return Of(frames, span);
}

FrameMeter::Figures FrameMeter::Run() const {
    Figures out;
    out.frames = static_cast<int>(runFrames_);
    if (runFrames_ == 0) return out;
    // Percentiles from the bins: the upper edge of the bin that holds the rank, within the
    // longest frame seen.
    auto at = [&](double p) {
        const auto rank = static_cast<std::int64_t>(std::ceil(p * static_cast<double>(runFrames_)));
        std::int64_t seen = 0;
        for (int i = 0; i < kBins; ++i) {
            seen += bins_[static_cast<std::size_t>(i)];
            if (seen >= std::max<std::int64_t>(rank, 1))
                return std::min(static_cast<float>(i + 1) * kBinMs, runMax_);
        }
        return runMax_;
    };
    out.p50 = at(0.5);
    out.p99 = at(0.99);
    out.max = runMax_;
    out.over = static_cast<float>(runOver_) / static_cast<float>(runFrames_);
    out.cpu = static_cast<float>(runCpu_ / static_cast<double>(runFrames_));
    out.gpu = runGpuFrames_ ? static_cast<float>(runGpu_ / static_cast<double>(runGpuFrames_)) : -1.0f;
    const double span = last_ - first_;
    // Frames mark the ends of intervals, so 61 frames over one second are 60 fps.
    out.fps = span > 0 ? static_cast<double>(runFrames_ - 1) / span : 0;
    return out;
}

std::optional<FrameMeter::Figures> FrameMeter::SecondDue(double now) {
    if (reportedAt_ < 0) reportedAt_ = first_ >= 0 ? first_ : now;
    if (now - reportedAt_ < 1.0) return std::nullopt;
    // Divides by the time really elapsed, so a late call still gives a true rate: 90 frames over
    // 1.5 s are 60 fps.
    Figures f = Of(second_, now - reportedAt_);
    second_.clear();
    reportedAt_ = now;
    return f;
}

namespace {
struct OverlayState {
    bool shown = false;
};
OverlayState& Overlay() {
    return Context::Current().Service<OverlayState>();
}
}  // namespace

bool FrameOverlay::shown() {
    return Overlay().shown;
}

void FrameOverlay::SetShown(bool on) {
    Overlay().shown = on;
}

float AdaptiveScale::Next(float frameMs, float minScale) {
    // Finds the smallest step allowed: for minScale 0.65 it passes 0.5 and 0.6 and stops at 0.7.
    // The tolerance keeps a minScale equal to a step from skipping it by rounding.
    int lowest = static_cast<int>(std::size(kSteps)) - 1;
    while (lowest > 0 && kSteps[lowest] < minScale - 1e-4f) --lowest;
    if (step_ > lowest) Change(lowest, false);
    if (waitDown_ > 0) --waitDown_;
    if (settle_ > 0) {
        --settle_;
        return scale();
    }
    if (trial_) {
        trialSum_ += frameMs;
        if (++trialFrames_ < kTrial) return scale();
        trial_ = false;
        const float after = static_cast<float>(trialSum_ / trialFrames_);
        // With a mean of 20 ms before, the trial must average 18 ms or less to keep the step.
        // Otherwise new attempts are blocked for 600 frames, then 1200, up to 9600.
        if (after > before_ * 0.9f) {
            Change(step_ - 1, false);
            waitDown_ = backOff_;
            backOff_ = std::min(backOff_ * 2, kLastBackOff);
            return scale();
        }
    }
    ++frames_;
    windowSum_ += frameMs;
    if (frameMs > FrameMeter::kBudgetMs) ++misses_;
    if (misses_ >= kMissesDown && step_ < lowest && waitDown_ == 0) {
        // Taken before Change, which zeroes the window; trial_ is set after it, because Change
        // clears that too.
        const float before = static_cast<float>(windowSum_ / frames_);
        Change(step_ + 1, true);
        trial_ = true;
        before_ = before;
        return scale();
    }
    if (frames_ >= kWindow) {
        frames_ = misses_ = 0;
        windowSum_ = 0;
    }

    // Up when the frames of a calm stretch would still fit with the larger step's pixels.
    calmMax_ = std::max(calmMax_, frameMs);
    if (++calm_ >= calmNeeded_) {
        if (step_ > 0) {
            const float grow = kSteps[step_ - 1] / kSteps[step_];
            // Cost is taken to grow with the pixel count, the square of the scale ratio. From 0.85
            // to 1 that is about 1.38, so the slowest frame must stay under about 10.2 ms.
            if (calmMax_ * grow * grow < 0.85f * FrameMeter::kBudgetMs) {
                Change(step_ - 1, false);
                return scale();
            }
        }
        calm_ = 0;
        calmMax_ = 0;
    }
    return scale();
}

void AdaptiveScale::Change(int step, bool down) {
    step_ = step;
    frames_ = misses_ = 0;
    windowSum_ = 0;
    settle_ = kSettle;
    calm_ = 0;
    calmMax_ = 0;
    trial_ = false;
    trialFrames_ = 0;
    trialSum_ = 0;
    // After a step down the next step up waits longer, so the scale does not swing to and fro.
    calmNeeded_ = down ? kCalmAfterDown : kCalmUp;
}

void PresentPacing::Presented(float gapMs) {
    // While the window waits itself, the gaps are dropped until the next check is due. Once paced,
    // this branch is skipped and each batch of 30 gaps is judged anew.
    if (!judging_ && !paced_) {
        if (++sinceJudged_ >= kRecheckEvery) {
            judging_ = true;
            gaps_.clear();
        }
        return;
    }
    gaps_.push_back(gapMs);
    if (gaps_.size() < static_cast<std::size_t>(kWindow)) return;
    paced_ = LooksPaced(gaps_);
    judging_ = false;
    sinceJudged_ = 0;
    gaps_.clear();
}

bool PresentPacing::LooksPaced(const std::vector<float>& gapsMs) {
    if (gapsMs.empty()) return false;
    constexpr float kRefresh = FrameMeter::kBudgetMs, kSlack = kRefresh / 8;
    std::size_t onRefresh = 0;
    for (float g : gapsMs)
        for (int k = 1; k <= 3; ++k)
            if (std::fabs(g - static_cast<float>(k) * kRefresh) <= kSlack) {
                ++onRefresh;
                break;
            }
    // Four fifths in whole numbers: of 30 gaps, 24 on a refresh pass (120 >= 120) and 23 do not.
    return onRefresh * 5 >= gapsMs.size() * 4;
}

}  // namespace rl
