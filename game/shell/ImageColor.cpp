/*
 * Sets an image's colour and traces it as four whole numbers, converted one channel at a time.
 */
#include "game/shell/ImageColor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/ui/image.h"

namespace redline {
namespace {

int Channel(float v) {
    // Non-finite values become 0 first, since lround of a NaN has no defined result. 0.5 gives
    // 128, 1.5 gives 255.
    return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
}

}  // namespace

std::string RgbaText(rl::Color c) {
    return std::to_string(Channel(c.r)) + "," + std::to_string(Channel(c.g)) + "," +
           std::to_string(Channel(c.b)) + "," + std::to_string(Channel(c.a));
}

void SetImageColor(rl::Image& image, rl::Color color) {
    image.color = color;
    rl::Trace::Emit("color", {{"obj", image.gameObject().name}, {"rgba", RgbaText(color)}});
}

}  // namespace redline
