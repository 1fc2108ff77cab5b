#pragma once
// The sun: shines along its object's forward axis. The first active light is used;
// without one the renderer uses a low late-afternoon sun of its own.
#include "platform/core/component.h"
#include "platform/ui/color.h"

namespace rl {

class Light : public Component {
public:
    Color color = {1.0f, 0.86f, 0.70f, 1};
    float intensity = 1.15f;
    Color ambient = {0.46f, 0.50f, 0.62f, 1};  // light from the sky on surfaces facing up
    float shadowStrength = 0.75f;              // 0 no shadows .. 1 black shadows
};

}  // namespace rl
