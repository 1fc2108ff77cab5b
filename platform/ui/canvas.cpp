/*
 * Works out how many pixels a canvas unit takes, keeps the largest screen size noted so far, and
 * finds root canvases. That size is a service of the current Context, so it belongs to no single
 * canvas. Roots uses RootOf to tell a root from a nested canvas.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"

namespace rl {

float Canvas::ScaleFactor(Vec2 screenSize) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
        return 1;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float byWidth = std::log2(screenSize.x / referenceResolution.x);
    float byHeight = std::log2(screenSize.y / referenceResolution.y);
    // Blending logarithms gives a geometric mean: a 2560 x 720 screen against 1280 x 720 has logs
    // 1 and 0, so a match of 0.5 gives about 1.41, which fitReference lowers to 1.
    const float blend = std::exp2(byWidth + (byHeight - byWidth) * m);
    if (!fitReference) return blend;
    return std::min(blend,
                    std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y));
}

namespace {
struct ScreenState {
    Vec2 largest{1280, 720};
};
}  // namespace

Vec2 Canvas::LargestScreen() {
    return Context::Current().Service<ScreenState>().largest;
}

void Canvas::NoteScreen(Vec2 size) {
    Vec2& l = Context::Current().Service<ScreenState>().largest;
    l = {std::max(l.x, size.x), std::max(l.y, size.y)};
}

Canvas* Canvas::RootOf(const GameObject& obj) {
    Canvas* root = nullptr;
    // Climbs to the very top without stopping at a match, so the last canvas found is the highest.
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

std::vector<Canvas*> Canvas::Roots() {
    std::vector<Canvas*> roots;
    Engine* e = Engine::Current();
    if (!e) return roots;
    for (auto& o : e->objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        auto* c = o->GetComponent<Canvas>();
        // RootOf counts disabled canvases too, so a canvas nested below a disabled one is not
        // taken for a root.
        if (c && c->enabled() && RootOf(*o) == c) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

}  // namespace rl
