#pragma once
// Makes the engagement services' objects for a run: the notifications, analytics, game services,
// social SDK and review components, each on its own object under the framework's kept root,
// switched off until the placement controller's start-up routine switches them on (so each stays
// absent, and every facade entry that needs it does nothing, until then).
#include <memory>

#include "platform/core/object.h"
#include "platform/ui/picture.h"

namespace rl {

class GameObject;

struct ServicesObjects {
    Ref<GameObject> gameServices, notifcation, firebaseManager, jFacebook, reviewManager;
};

struct ServicesComponentsSetUp {
    std::shared_ptr<const Picture> shareIcon;  // attached to shares
};

ServicesObjects CreateServices(GameObject* root, const ServicesComponentsSetUp& setUp = {});

// `call analytics error|progress|claim ARG`: the analytics operations that no game moment logs.
void RegisterServicesConsoleCommands();

}  // namespace rl
