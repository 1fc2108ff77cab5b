#pragma once
// Colours that the game sets on images (grey tints, flashes, rating stars), each set traced as
// `color` {obj, rgba}, changed or not; rgba is "R,G,B,A" in 0..255.
#include <string>

#include "platform/ui/color.h"

namespace rl {
class Image;
}

namespace redline {

void SetImageColor(rl::Image& image, rl::Color color);
std::string RgbaText(rl::Color color);

}  // namespace redline
