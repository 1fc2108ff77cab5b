/*
 * Walks the engine's objects in order and stops at the first match, so object order, then
 * component order, decides between several enabled effects.
 */
#include "platform/render/color_effect.h"

#include "platform/core/engine.h"

namespace rl {

ColorEffect* ColorEffect::Active() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (auto& o : e->objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* fx = dynamic_cast<ColorEffect*>(c.get()); fx && fx->isActiveAndEnabled()) return fx;
    }
    return nullptr;
}

}  // namespace rl
