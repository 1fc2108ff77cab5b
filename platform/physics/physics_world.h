#pragma once
// The physics of one engine: a Bullet dynamics world stepped by a fixed-step system.
//
// Each fixed step of the engine (0.02 s of game time; none while the time scale is 0):
//  1. transforms changed by game code go to Bullet (teleports, kinematic bodies, static colliders);
//  2. drag, queued forces and the wheels' suspension and tyre forces are applied;
//  3. Bullet steps exactly Time::kFixedDeltaTime, with no substeps of its own;
//  4. the bodies' poses are written back to their transforms;
//  5. bodies that entered a trigger are reported: a `zone` trace event {car, tag, name} and
//     TriggerReceiver::OnTriggerEnter on every component of the body's object.
// Gravity is (0, -9.81, 0) m/s².
#include <cstdint>
#include <memory>

#include "platform/core/math.h"

namespace rl {

class Engine;
struct RaycastHit;
namespace physics_detail {
class WorldImpl;
}

class PhysicsWorld {
public:
    // The running engine's world, made on first use; nullptr when no engine runs. The engine keeps
    // it (Engine::FindService) and lets it go after its objects.
    static PhysicsWorld* Get();
    // The running engine's world if it has been made, else nullptr.
    static PhysicsWorld* Find();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    // Fixed steps run so far.
    std::int64_t stepCount() const;

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                 bool hitTriggers);

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    explicit PhysicsWorld(Engine* engine);
    void Step();

    Engine* engine_;
    int system_ = 0;  // the engine's fixed-step system that steps it
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace rl
