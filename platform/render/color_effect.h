#pragma once
// A colour grade of the 3D view: saturation -1 is fully grey, 0 normal, up to +1
// extra vivid. The UI is drawn after it and keeps its colours. Headless it is only
// the value.
#include "platform/core/component.h"

namespace rl {

class ColorEffect : public Component {
public:
    float saturation = 0;

    // The first active, enabled effect (nullptr: none).
    static ColorEffect* Active();
};

}  // namespace rl
