#pragma once
// Clips the UI below an object to its rectangle: what lies outside is neither drawn nor pressed.
// Pictures and plain rectangles are cut at the edge; a text that does not fit inside whole is left
// out. Masks below masks clip to the overlap.
#include "platform/core/component.h"

namespace rl {

class RectMask : public Component {};

}  // namespace rl
