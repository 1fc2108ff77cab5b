#pragma once
// The ghost's car in the race: a see-through copy of the best run's car, placed at each of the
// race's fixed steps where the replayed run was after as many steps (it moves at the step it was
// recorded with, whatever the frame rate), its wheels turning with the road. It is drawn `beside`
// metres to the side of its path, so that it shows beside the player's car rather than inside it. Traces
// `ghostfinish` {level, time} in the frame in which the race's clock reaches the ghost's finish; hidden
// before the start signal's first step and once the replay has run out or a result page shows.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class MeshRenderer;
class TextMesh;
class Transform;
}  // namespace rl

namespace redline {

struct GhostRun;

class GhostCar : public rl::Component {
public:
    std::shared_ptr<const GhostRun> run;
    float wheelRadius = 0.34f;
    float beside = 0;

    void Start() override;
    void LateUpdate() override;

private:
    void Place(int step);
    std::vector<rl::Transform*> wheels_;
    std::vector<rl::Ref<rl::MeshRenderer>> shapes_;
    rl::Ref<rl::TextMesh> label_;
    bool finished_ = false;
    bool shown_ = true;
};

// `call ghost on|off`: whether races load and show ghosts (on unless told).
void RegisterGhostCommand();

}  // namespace redline
