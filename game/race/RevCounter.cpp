#include "game/race/RevCounter.h"

#include "game/race/GameManager.h"
#include "platform/core/gameobject.h"
#include "platform/ui/image.h"

namespace redline {

namespace {

// An arc of the scale from fraction `from` to `to`: the fill starts at the scale's left end, so
// the image is turned on to `from`.
void Arc(const rl::Ref<rl::Image>& ref, bool on, float from, float to) {
    rl::Image* image = ref.get();
    if (!image) return;
    if (image->enabled() != on) image->SetEnabled(on);
    if (!on) return;
    image->gameObject().transform().localRotation = rl::Quat::Euler(0, 0, -180 * from);
    image->SetFillAmount((to - from) / 2);
}

}  // namespace

void RevCounter::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (rl::GameObject* n = needle.get())
        n->transform().localRotation = rl::Quat::Euler(0, 0, -180 * gm->EngineFraction());
    const ShiftWindow w = gm->GearWindow();
    const bool open = w.hi > w.lo;
    Arc(window, open, w.lo, w.hi);
    Arc(perfect, open, w.perfectLo, w.perfectHi);
    rl::GameObject* light = shiftlight.get();
    if (!light) return;
    const bool lit = gm->startGame && open && gm->InShiftWindow();
    const int next = gm->currentGear + 1;
    if (lit && litFor_ != gm->currentGear && next < static_cast<int>(gm->gearContent.size()))
        if (rl::GameObject* slot = gm->gearContent[static_cast<std::size_t>(next)].gearPoint.get()) {
            PlaceAt(*light, PointOf(*slot));
            litFor_ = gm->currentGear;
        }
    if (light->activeSelf() != lit) light->SetActive(lit);
}

}  // namespace redline
