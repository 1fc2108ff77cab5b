#pragma once
// A running engine over an in-memory profile, a fixed device clock and culture, and the trace
// events of the run, for the game shell's component tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"

namespace shelltest {

struct ShellWorld : ::testing::Test {
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        rl::Debug::SetEcho(false);
        rl::Store::SetCurrent(store.get());
        culture = rl::Culture::Current();
        rl::Culture::SetCurrent(rl::Culture::FromName("en_US.UTF-8"));
        rl::DateTime::SetDeviceClock(rl::DateTime::Make(2026, 12, 23, 19, 5, 9));
        rl::AudioListener::SetVolume(1);  // as at every launch
        sub = rl::Trace::Subscribe([this](const rl::TraceEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        rl::Trace::Unsubscribe(sub);
        rl::DateTime::SetDeviceClock(std::nullopt);
        rl::Culture::SetCurrent(culture);
        rl::Store::SetCurrent(nullptr);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }

    // Events named `ev` whose field `key` reads `value` (all of them without a key).
    std::vector<rl::TraceEvent> Events(const std::string& ev, const std::string& key = "",
                                       const std::string& value = "") const {
        std::vector<rl::TraceEvent> out;
        for (const auto& e : events) {
            if (e.ev != ev) continue;
            const rl::TraceValue* v = key.empty() ? nullptr : e.Find(key);
            if (key.empty() || (v && rl::TraceValueText(*v) == value)) out.push_back(e);
        }
        return out;
    }

    std::unique_ptr<rl::Store> store = rl::Store::InMemory();
    rl::Engine engine;
    std::vector<rl::TraceEvent> events;
    int sub = 0;
    rl::Culture culture;
};

}  // namespace shelltest
