#pragma once
// A text label in the world: drawn in its object's x/y plane, readable from the
// object's back (-z) side, centred on the object. Reward values on the road and
// the name labels above cars are these.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/color.h"

namespace rl {

class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::white();
    Color outlineColor = {0, 0, 0, 0};  // alpha 0: no outline
    float size = 1;                     // height of a line in metres
    bool bold = true;
    bool faceCamera = false;  // turn towards the main camera (labels above cars)
};

}  // namespace rl
