#pragma once
// Scene queries against the colliders of the running engine's physics world.
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rl {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;            // from the ray's origin, m
    Ref<Collider> collider;        // what was hit
    Ref<Rigidbody> rigidbody;      // its body, empty for a static collider
    Transform* transform() const;  // the hit collider's transform, nullptr once it is gone
};

class Physics {
public:
    static constexpr int kAllLayers = ~0;
    // Rays longer than this are cut to it: single-precision Bullet loses the hit point beyond.
    static constexpr float kMaxRayDistance = 10000;

    // The nearest collider along the ray within maxDistance whose object's layer bit
    // (1 << GameObject::layer) is in layerMask. Triggers are hit only when asked.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask = kAllLayers,
                        RaycastHit* hit = nullptr, bool hitTriggers = false);
};

}  // namespace rl
