#pragma once
// Colliders: the shapes physics collides with. A collider belongs to the nearest enabled Rigidbody
// on its own object or up its parents and moves with it; one without a Rigidbody is static (it
// stays where its transform puts it). A trigger never collides: it reports bodies that enter it.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/world_link.h"

namespace rl {

class Rigidbody;
namespace physics_detail {
class WorldImpl;
}

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger volume: no contact response, reports entering bodies (TriggerReceiver).
    bool isTrigger = false;

    // The body this collider moves with, or nullptr for a static collider or a trigger.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::WorldLink link_;
};

}  // namespace rl
