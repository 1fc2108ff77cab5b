#pragma once
// The pause page of the race scene: the pause button stops the game clock and shows the page,
// the back button resumes. The page also carries the race controller's restart control.
// The back key (Esc) pauses a race under way and resumes a paused one.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace redline {

class PauseMenu : public rl::Component {
public:
    static inline rl::Ref<PauseMenu> instance;
    rl::Ref<rl::GameObject> pausepage;

    void Awake() override { instance = this; }
    void OnDestroy() override;
    void Update() override;

    void OnPause();
    void BackButton();
};

}  // namespace redline
