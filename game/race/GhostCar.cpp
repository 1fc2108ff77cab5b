/*
 * Moves a car along a recorded run, with one stored position and rotation for each race step.
 * Start gathers the wheels, visible meshes and label and sets the car on the first position;
 * LateUpdate then takes the step from GameManager, decides whether the ghost shows and calls
 * Place. Without a run, nothing moves.
 */
#include "game/race/GhostCar.h"

#include <algorithm>
#include <cstdio>

#include "game/race/GameManager.h"
#include "game/race/GhostRun.h"
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"

namespace redline {

void GhostCar::Start() {
    for (int i = 0; i < transform().childCount(); ++i)
        if (rl::Transform* t = transform().GetChild(i); t->gameObject().name == "Wheel") wheels_.push_back(t);
    // Only meshes enabled at this point are kept, so showing the ghost later does not switch on
    // parts that were off.
    for (rl::MeshRenderer* m : gameObject().GetComponentsInChildren<rl::MeshRenderer>(true))
        if (m->enabled()) shapes_.emplace_back(m);
    // Its label above it: the time it is the ghost of.
    if (auto* label = gameObject().GetComponentInChildren<rl::TextMesh>(true); label && run) {
        char text[32];
        std::snprintf(text, sizeof text, "BEST %.2f s", run->record.ms() / 1000.0);
        label->text = text;
        label_ = label;
    }
    Place(0);
}

void GhostCar::Place(int step) {
    if (!run || run->positions.empty()) return;
    const std::size_t i = std::min(static_cast<std::size_t>(std::max(0, step)), run->positions.size() - 1);
    transform().SetPosition(run->positions[i] + rl::Vec3{beside, 0, 0});
    transform().SetRotation(run->rotations[i]);
    // The wheels turn by distance along z over radius, in degrees: 3 units at a radius of 0.3 is
    // 10 radians, about 573.
    const float rolled = run->positions[i].z - run->positions.front().z;
    const float degrees = rolled / std::max(0.05f, wheelRadius) * 57.29578f;
    for (rl::Transform* w : wheels_) w->localRotation = rl::Quat::Euler(degrees, 0, 0);
}

void GhostCar::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || !run) return;
    const int step = gm->startGame ? gm->raceSteps : 0;
    // The ghost goes once it reaches its last position: with 500 stored, from step 499.
    const bool over = gm->ispagethare || static_cast<std::size_t>(step) + 1 >= run->positions.size();
    const bool show = gm->taptoplay && !over;
    if (show != shown_) {
        shown_ = show;
        for (auto& ref : shapes_)
            if (rl::MeshRenderer* m = ref.get()) m->SetEnabled(show);
        if (rl::TextMesh* t = label_.get()) t->SetEnabled(show);
    }
    if (show) Place(step);
    // Kept apart from the visibility test, so the finish is traced once even if the ghost is
    // already hidden.
    if (!finished_ && gm->startGame && step >= run->record.steps) {
        finished_ = true;
        rl::Trace::Emit("ghostfinish", {{"level", run->record.level}, {"time", run->record.ms() / 1000.0}});
    }
}

}  // namespace redline
