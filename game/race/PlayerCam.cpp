/*
 * Moves the camera a damped step towards its aim point, then turns it from the place it has just
 * reached, so the view stays centred on the car while the position lags behind.
 */
#include "game/race/PlayerCam.h"

#include <cmath>

#include "game/race/RearWheelDrive.h"
#include "game/race/Smooth.h"
#include "platform/core/time.h"

namespace redline {

rl::Quat LookRotation(rl::Vec3 direction) {
    const rl::Vec3 d = direction.Normalized();
    if (d.Length() == 0) return rl::Quat::identity();
    const float yaw = std::atan2(d.x, d.z) * rl::kRad2Deg;
    // Rounding can push d.y just past 1, where asin gives NaN, hence the clamp. Positive pitch
    // looks down: direction (0, -1, 1) gives +45 degrees.
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * rl::kRad2Deg;
    return rl::Quat::Euler(pitch, yaw, 0);
}

void PlayerCam::LateUpdate() {
    rl::GameObject* p = player.get();
    if (!p) return;
    rl::Transform& cam = transform();
    const RearWheelDrive* car = p->GetComponent<RearWheelDrive>();
    rl::Vec3 aim;
    if (car && car->onbost) {
        cam.SetRotation(rl::Quat::identity());
        aim = p->transform().position() + Camturn;
    } else {
        aim = p->transform().position() + Offset;
    }
    cam.SetPosition(
        SmoothDamp(cam.position(), aim, velocity, SmoothTime, static_cast<float>(rl::Time::deltaTime())));
    cam.SetRotation(LookRotation(p->transform().position() - cam.position()));
}

}  // namespace redline
