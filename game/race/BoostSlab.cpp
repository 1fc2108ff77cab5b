#include "game/race/BoostSlab.h"

#include "game/race/CheckBost.h"
#include "game/race/GameManager.h"
#include "game/race/LevelManiger.h"
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/render/mesh_renderer.h"

namespace redline {

bool BoostSlab::OnPlayersTrack() const {
    GameManager* gm = GameManager::instance.get();
    const LevelManiger* track = gm ? gm->currentlevel.get() : nullptr;
    // The slab belongs to the track it lies on: the level's own (the player's lane) or a lane copy.
    const rl::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    return track && &root->gameObject() == &track->gameObject();
}

void BoostSlab::Start() {
    // Dark from the start, without a word: the meter is empty until the player taps it.
    shown_ = false;
    for (rl::MeshRenderer* m : gameObject().GetComponentsInChildren<rl::MeshRenderer>(true))
        m->SetEnabled(false);
}

void BoostSlab::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    const CheckBost* meter = gm ? gm->setbost.get() : nullptr;
    Show(meter && meter->bostval > 0 && OnPlayersTrack());
}

void BoostSlab::Show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    for (rl::MeshRenderer* m : gameObject().GetComponentsInChildren<rl::MeshRenderer>(true))
        m->SetEnabled(on);
    if (OnPlayersTrack()) rl::Trace::Emit("boostslab", {{"on", on}});
}

}  // namespace redline
