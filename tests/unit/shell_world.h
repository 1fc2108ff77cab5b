#pragma once
// The game shell's component tests run in the test world with the device clock and culture fixed.
#include "tests/support/test_world.h"

namespace shelltest {

struct ShellWorld : rl::test::WorldTest {
    ShellWorld()
        : WorldTest({.clock = rl::DateTime::Make(2026, 12, 23, 19, 5, 9), .culture = "en_US.UTF-8"}) {}
};

}  // namespace shelltest
