#include "platform/physics/physics_world.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/world_impl.h"

namespace rl {
namespace {
std::vector<PhysicsWorld*>& LiveWorlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine* engine)
    : engine_(engine), impl_(std::make_unique<physics_detail::WorldImpl>()) {
    LiveWorlds().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
    std::erase(LiveWorlds(), this);
}

PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (PhysicsWorld* w : LiveWorlds())
        if (w->engine_ == e) return w;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Get() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    if (PhysicsWorld* w = Find()) return w;
    // The system owns the world: the engine drops its systems only after it has freed every object,
    // so each component has left the world before the world goes, and no world outlives its engine.
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld(e));
    e->AddSystem(Phase::FixedStep, [world] { world->Step(); });
    return world.get();
}

void PhysicsWorld::Step() {
    impl_->Step(static_cast<float>(Time::kFixedDeltaTime));
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity();
}

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->SetGravity(g);
}

std::int64_t PhysicsWorld::stepCount() const {
    return impl_->steps();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit,
                           bool hitTriggers) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

}  // namespace rl
