#pragma once
// Writes the profile's first-run defaults, once per installation, when loaded.
#include "platform/core/component.h"
#include "platform/core/datetime.h"

namespace redline {

class PrefSetUpManager : public rl::Component {
public:
    void Awake() override;
    // The first-run setup; does nothing once "FirstTime" is set.
    void SetUp();

    rl::DateTime nextTime;  // the moment of the setup, while it runs
};

}  // namespace redline
