#pragma once
// The name labels above the cars read over the race and over the start screen. While a page
// covers the race (the boost meter, the results, the save-me and failed pages, the pause page)
// they are not drawn: a label standing in the world would read through the page's panel.
#include "platform/core/component.h"

namespace redline {

class CarLabels : public rl::Component {
public:
    void LateUpdate() override;
};

}  // namespace redline
