#pragma once
// A box collider, in metres of the object's local space (the transform's scale applies).
#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace rl {

class BoxCollider : public Collider {
public:
    Vec3 center = Vec3::zero();  // the box's centre, local to the object
    Vec3 size = Vec3::one();     // full edge lengths, local to the object
};

}  // namespace rl
