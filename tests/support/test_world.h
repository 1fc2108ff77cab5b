#pragma once
// The test world: what a component test runs in, built in one line. Use it for any test that needs
// a running engine, a profile store or the trace.
//
//   struct ScoreTest : rl::test::WorldTest {};                  // a gtest fixture
//   TEST_F(ScoreTest, CountsTheWinner) {
//       ...;
//       Seconds(2);                                             // or Frames(n), at kFrame a frame
//       EXPECT_EQ(Events("score", {{"car", "You"}}).size(), 1u);
//   }
//
//   rl::test::TestWorld world;                                  // the same outside a fixture
//   world.Frames(3);
//   world.trace.Events("zone");
//
// - TestWorld: a run context of its own (platform/core/context.h: fresh clocks, trace, input,
//   random source, device clock, culture, HTTP client, sound, ad sandbox...; the registries of the
//   program), log echo off, an in-memory profile store made current, a running engine and a
//   recorder of every trace event; the device clock and culture fixed when Options say so. When it
//   goes, all of it goes: nothing to reset by hand.
// - TraceRecorder and Subscription (trace_recorder.h): the trace without a world. A recorder keeps
//   events for as long as it lives, Events(ev, {{field, text}}) are those named ev whose fields read
//   those texts, Field(e, key) is a field's text; a Subscription is any listener for its scope.
// - Other fixtures build on it: tests/unit/shell_world.h (fixed clock and culture),
//   race_world.h (a race controller and cars), ads_world.h (the ad framework on the sandbox).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "tests/support/trace_recorder.h"

namespace rl::test {

class TestWorld {
public:
    static constexpr double kFrame = 1.0 / 60;  // seconds of a frame unless told

    struct Options {
        std::optional<DateTime> clock;  // the device's local date and time, fixed
        std::string culture;            // e.g. "en_US.UTF-8"; empty: left as it is
    };

    explicit TestWorld(Options options = {}) {
        if (options.clock) DateTime::SetDeviceClock(*options.clock);
        if (!options.culture.empty()) Culture::SetCurrent(Culture::FromName(options.culture));
    }
    // The engine goes first, while the store is still there; everything else goes with the context.
    ~TestWorld() { engine_.reset(); }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    Store& store() { return *store_; }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine_->Frame(dt);
    }
    // As many frames of dt as make `seconds` (rounded to the nearest frame).
    void Seconds(double seconds, double dt = kFrame) {
        Frames(static_cast<int>(std::lround(seconds / dt)), dt);
    }

    std::vector<TraceEvent> Events(const std::string& ev, const TraceRecorder::Fields& fields = {}) const {
        return trace.Events(ev, fields);
    }
    static std::string Field(const TraceEvent& e, const std::string& key) {
        return TraceRecorder::Field(e, key);
    }

private:
    Context context_;  // first: everything below lives in it
    bool quiet_ = [] {
        Debug::SetEcho(false);
        return true;
    }();
    std::unique_ptr<Store> store_ = [] {
        auto s = Store::InMemory();
        Store::SetCurrent(s.get());
        return s;
    }();
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();

public:
    Engine& engine = *engine_;
    TraceRecorder trace;
};

// TestWorld as a gtest fixture: derive test fixtures from it.
struct WorldTest : ::testing::Test, TestWorld {
    explicit WorldTest(Options options = {}) : TestWorld(std::move(options)) {}
};

}  // namespace rl::test
