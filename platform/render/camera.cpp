/*
 * Scans the current engine's objects on each call, returning at once on a tagged match and
 * otherwise the first usable camera; null without an engine.
 */
#include "platform/render/camera.h"

#include "platform/core/engine.h"

namespace rl {

Camera* Camera::main() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    Camera* first = nullptr;
    for (auto& o : e->objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        Camera* c = o->GetComponent<Camera>();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (o->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace rl
