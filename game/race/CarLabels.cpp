#include "game/race/CarLabels.h"

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/render/text_mesh.h"

namespace redline {

namespace {

bool Up(const rl::Ref<rl::GameObject>& page) {
    const rl::GameObject* g = page.get();
    return g && g->activeInHierarchy();
}

void Draw(const rl::Ref<RearWheelDrive>& car, bool on) {
    RearWheelDrive* c = car.get();
    rl::GameObject* label = c ? c->nametext.get() : nullptr;
    // The label's object stays as the race left it (a car past the booster hides it for good);
    // only its drawing is switched.
    if (rl::TextMesh* text = label ? label->GetComponentInChildren<rl::TextMesh>(true) : nullptr)
        if (text->enabled() != on) text->SetEnabled(on);
}

}  // namespace

void CarLabels::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    const bool covered = Up(gm->bostpage) || Up(gm->levelcompletpage) || Up(gm->saveme) ||
                         Up(gm->levelfailpage) || Up(gm->pausepage);
    Draw(gm->playerCar, !covered);  // before the tap the player's car is not among `allcars`
    for (const auto& car : gm->allcars) Draw(car, !covered);
}

}  // namespace redline
