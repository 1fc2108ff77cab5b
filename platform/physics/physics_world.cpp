#include "platform/physics/physics_world.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/world_impl.h"

namespace rl {

PhysicsWorld::PhysicsWorld(Engine* engine)
    : engine_(engine), impl_(std::make_unique<physics_detail::WorldImpl>()) {
    system_ = engine_->AddSystem(Phase::FixedStep, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() {
    engine_->RemoveSystem(system_);
}

PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::Current();
    return e ? e->FindService<PhysicsWorld>() : nullptr;
}

PhysicsWorld* PhysicsWorld::Get() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    if (PhysicsWorld* w = e->FindService<PhysicsWorld>()) return w;
    // The engine keeps its world and drops it only after it has freed every object, so each
    // component has left the world before the world goes, and no world outlives its engine.
    return &e->AddService(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(e)));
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
