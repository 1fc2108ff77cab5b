/*
 * Places the camera in LateUpdate, either on a fixed view or behind the target. Following reads
 * the camera's own angles back as the start of the next easing step, so after a fixed view it
 * turns smoothly from there, while its position jumps. The two velocities and the held car angles
 * carry the rest of the state between frames.
 */
#include "game/race/VehicleCamera.h"

#include <string>

#include "game/race/Smooth.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace redline {

namespace {

// Pitch in (-180, 180] from a rotation's Euler angles.
float Signed(float degrees) {
    // 350 reads as -10, so adding Angle gives no jump as the pitch crosses zero.
    return DeltaAngle(0, degrees);
}

// Normalised linear interpolation of two rotations (the short way round).
rl::Quat Nlerp(rl::Quat a, rl::Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; flipping one keeps the blend on the shorter arc.
    if (rl::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return rl::Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
        .Normalized();
}

}  // namespace

std::vector<rl::Ref<rl::GameObject>> VehicleCamera::ViewsOn(const rl::GameObject& car) {
    std::vector<rl::Ref<rl::GameObject>> views;
    for (int n = 1;; ++n) {
        // The first missing number ends the list: with views 1, 2 and 4, only two are returned.
        rl::Transform* view = car.transform().Find("CameraView" + std::to_string(n));
        if (!view) return views;
        views.emplace_back(&view->gameObject());
    }
}

void VehicleCamera::LateUpdate() {
    if (rl::Input::GetKeyDown(rl::Key::C)) {
        Switch += 1;
        // Two views give 0, 1, 2, 0; with none, C leaves it at 0.
        if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
    }
    const float dt = static_cast<float>(rl::Time::deltaTime());
    rl::Transform& cam = transform();
    if (Switch >= 1) {
        if (rl::GameObject* view = cameraSwitchView[static_cast<std::size_t>(Switch - 1)].get()) {
            cam.SetPosition(view->transform().position());
            // The share turned is 0.1 for a 0.02 s frame and reaches the full turn from 0.2 s on.
            cam.SetRotation(Nlerp(cam.rotation(), view->transform().rotation(), 5 * dt));
        }
        return;
    }
    rl::GameObject* t = target.get();
    if (!t) return;
    const rl::Vec3 own = cam.eulerAngles();
    const rl::Transform& body = t->transform();
    // Above 0.5 means tilted by less than 60 degrees.
    const bool upright = (body.rotation() * rl::Vec3::up()).y > 0.5f;
    // A new target's angles are taken even when it lies overturned, so the previous car's heading
    // is not reused.
    if (upright || !heldAngles_ || heldFor_.get() != t) {
        const rl::Vec3 car = body.eulerAngles();
        carPitch_ = Signed(car.x);
        carYaw_ = car.y;
        heldAngles_ = true;
        heldFor_ = t;
    }
    const float pitch = SmoothDampAngle(Signed(own.x), carPitch_ + Angle, xVelocity, smooth, dt);
    const float yaw = SmoothDampAngle(own.y, carYaw_ + Angley, yVelocity, smooth, dt);
    const rl::Quat rot = rl::Quat::Euler(pitch, yaw, 0);
    cam.SetRotation(rot);
    const rl::Vec3 direction = rot * rl::Vec3{0, 0, -1};
    const rl::Vec3 look = t->transform().position() + rl::Vec3{0, height, 0};
    const float d = AdjustLineOfSight(look, direction);
    cam.SetPosition(look + direction * d);
}

float VehicleCamera::AdjustLineOfSight(rl::Vec3 from, rl::Vec3 direction) {
    rl::RaycastHit hit;
    // A zero mask skips the ray and gives the full distance.
    if (lineOfSightMask != 0 && rl::Physics::Raycast(from, direction, distance, lineOfSightMask, &hit))
        return hit.distance;
    return distance;
}

}  // namespace redline
