#include "game/race/CarLabels.h"

#include <algorithm>

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/render/text_mesh.h"

namespace redline {

namespace {

bool Up(const rl::Ref<rl::GameObject>& page) {
    const rl::GameObject* g = page.get();
    return g && g->activeInHierarchy();
}

}  // namespace

void CarLabels::Draw(const RearWheelDrive* car, bool on) {
    rl::GameObject* label = car ? car->nametext.get() : nullptr;
    if (!label) return;
    // Which text a label draws changes only with the object tree.
    if (foundAt_ != rl::Object::treeVersion()) {
        found_.clear();
        foundAt_ = rl::Object::treeVersion();
    }
    rl::TextMesh* text = nullptr;
    auto seen =
        std::find_if(found_.begin(), found_.end(), [label](const auto& f) { return f.first == label; });
    if (seen != found_.end()) {
        text = seen->second;
    } else {
        text = label->GetComponentInChildren<rl::TextMesh>(true);
        found_.emplace_back(label, text);
    }
    // The label's object stays as the race left it (a car past the booster hides it for good);
    // only its drawing is switched.
    if (text && text->enabled() != on) {
        const std::uint64_t before = rl::Object::treeVersion();
        text->SetEnabled(on);
        // The switch itself (one change) leaves what was found standing; what its callbacks did
        // to the tree does not.
        if (foundAt_ == before && rl::Object::treeVersion() == before + 1) foundAt_ = before + 1;
    }
}

void CarLabels::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    const bool covered = Up(gm->bostpage) || Up(gm->levelcompletpage) || Up(gm->saveme) ||
                         Up(gm->levelfailpage) || Up(gm->pausepage);
    Draw(gm->playerCar.get(), !covered);  // before the tap the player's car is not among `allcars`
    // The opponents come into view with the tap (GameManager::ShowOpponents), their labels with them.
    for (const auto& car : gm->allcars) Draw(car.get(), !covered && (gm->taptoplay || car == gm->playerCar));
}

}  // namespace redline
