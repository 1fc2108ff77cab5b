#pragma once
// The slot labels of the gear gate (N, 1 .. 5): the engaged gear's label is lit, the others
// are dim, so the gate reads like the knob. It follows GameManager.currentGear after each
// frame's shifts, whoever asked for them (a tap, a key, the autoshift, the wreck's drop to neutral).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/color.h"

namespace rl {
class Text;
}

namespace redline {

class GearLabels : public rl::Component {
public:
    std::vector<rl::Ref<rl::Text>> labels;  // by gear number
    rl::Color engaged{1, 0.8f, 0.2f, 1};
    rl::Color idle{0.8f, 0.85f, 0.95f, 1};

    void LateUpdate() override;

private:
    int shown_ = -1;  // the gear whose label is lit; none before the first frame
};

}  // namespace redline
