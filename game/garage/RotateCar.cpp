/*
 * Turns the car along two paths that both end in Turn: OnDrag passes on a drag the input system
 * delivers, while Update polls the mouse for one begun on no control.
 */
#include "game/garage/RotateCar.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"

namespace redline {

void RotateCar::Start() {
    // The heading as laid out, without the float noise of reading it back from the rotation.
    yaw_ = std::round(transform().rotation().EulerAngles().y * 1000) / 1000;
}

void RotateCar::Update() {
    if (rl::Input::GetMouseButtonDown() && !rl::Input::PressedControl()) dragging_ = true;
    // Ends a drag whose release frame was not seen; the release frame itself still turns the car,
    // so the flag drops only after Turn.
    if (!rl::Input::GetMouseButton() && !rl::Input::GetMouseButtonUp()) dragging_ = false;
    if (dragging_) Turn(rl::Input::GetAxis("Mouse X"));
    if (rl::Input::GetMouseButtonUp()) dragging_ = false;
}

void RotateCar::OnDrag(float dx, float /*dy*/) {
    Turn(dx);
}

void RotateCar::Turn(float dx) {
    if (dx == 0 || !std::isfinite(dx)) return;
    const float by = -dx * speed;
    transform().SetRotation(rl::Quat::AngleAxis(by, rl::Vec3::up()) * transform().rotation());
    // fmod keeps the sign, so a heading of 10 turned by -20 gives -10 and becomes 350.
    yaw_ = std::fmod(yaw_ + static_cast<double>(by), 360.0);
    if (yaw_ < 0) yaw_ += 360;
    if (yaw_ >= 360 - 1e-9) yaw_ = 0;
    rl::Trace::Emit("turn", {{"obj", gameObject().name}, {"yaw", std::round(yaw_ * 1000) / 1000}});
}

}  // namespace redline
