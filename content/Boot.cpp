#include "content/Boot.h"

#include "game/shell/PrefSetUpManager.h"
#include "platform/core/engine.h"

namespace redline {

void RegisterContent() {
    // "Empty" (nothing in it) is the engine's own; the game's scenes come here.
}

void Boot() {
    rl::GameObject* setup = rl::GameObject::Create("PrefSetUpManager");
    rl::Component::DontDestroyOnLoad(setup);
    setup->AddComponent<PrefSetUpManager>();
}

std::string FirstScene() {
    return "Empty";
}

}  // namespace redline
