#pragma once
// The game shell's component tests run in the test world with the device clock and culture fixed,
// at full volume as at every launch.
#include "platform/audio/audio.h"
#include "tests/support/test_world.h"

namespace shelltest {

struct ShellWorld : rl::test::WorldTest {
    ShellWorld()
        : WorldTest({.clock = rl::DateTime::Make(2026, 12, 23, 19, 5, 9), .culture = "en_US.UTF-8"}) {
        rl::AudioListener::SetVolume(1);
    }
};

}  // namespace shelltest
