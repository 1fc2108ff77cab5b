#include <algorithm>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "platform/physics/trigger_receiver.h"
#include "platform/physics/world_impl.h"

// Triggers: which bodies entered which trigger in a step, and telling them.
namespace rl::physics_detail {

// A body is inside a trigger while its bounds, swept from before to after the step, overlap the
// trigger's bounds: exact for the track's axis-aligned zones, and no body is fast enough to jump one.
void WorldImpl::DetectTriggers() {
    std::vector<BodyRec*> now;
    for (auto& c : colliders_) {
        if (!c->trigger || !c->object) continue;
        auto& ghost = static_cast<btPairCachingGhostObject&>(*c->object);
        const btVector3 &tMin = c->aabbMin, &tMax = c->aabbMax;
        now.clear();
        for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
            const btCollisionObject* o = ghost.getOverlappingObject(i);
            if (o->getUserIndex() != kKindBody) continue;
            auto* b = static_cast<BodyRec*>(o->getUserPointer());
            if (b->colliders.empty()) continue;
            btVector3 bMin, bMax;
            b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), bMin, bMax);
            bMin.setMin(b->aabbMin);
            bMax.setMax(b->aabbMax);
            if (TestAabbAgainstAabb2(tMin, tMax, bMin, bMax)) now.push_back(b);
        }
        for (BodyRec* b : now)
            if (std::find(c->inside.begin(), c->inside.end(), b) == c->inside.end())
                events_.push_back({c->collider, b->rb});
        c->inside.assign(now.begin(), now.end());
    }
}

void WorldImpl::FireTriggers() {
    std::vector<TriggerEvent> events;
    events.swap(events_);
    for (const TriggerEvent& e : events) {
        Collider* trigger = e.trigger.alive();
        Rigidbody* rb = e.body.alive();
        if (!trigger || !rb) continue;
        GameObject& car = rb->gameObject();
        GameObject& zone = trigger->gameObject();
        Trace::Emit("zone", {{"car", car.name}, {"tag", zone.tag}, {"name", zone.name}});
        std::vector<Ref<Component>> receivers;
        for (auto& comp : car.components())
            if (dynamic_cast<TriggerReceiver*>(comp.get())) receivers.emplace_back(comp.get());
        for (const Ref<Component>& r : receivers) {
            Component* comp = r.alive();
            Collider* still = e.trigger.alive();
            if (comp && still) dynamic_cast<TriggerReceiver*>(comp)->OnTriggerEnter(*still);
        }
    }
}

}  // namespace rl::physics_detail
