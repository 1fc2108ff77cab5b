#pragma once
// The settings page's row "HANDLING": one control, `OnHandling`, that switches between Classic and
// Pro (the half of the handling in force lit); the choice is kept in the profile and races from the
// next tap to play.
namespace rl {
class Transform;
}

namespace redline {

void AddHandlingRow(rl::Transform* panel, float y);

}  // namespace redline
