#pragma once
// The splash scene's loader: keeps the framework's object across scene changes, waits, then opens
// the consent scene.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"

namespace redline {

class SplashLoader : public rl::Component {
public:
    static constexpr double kWait = 4;  // seconds of game time on the splash
    static constexpr const char* kNextScene = "SignInPage";

    rl::Ref<rl::GameObject> adsParents;  // the object that carries the framework's objects

    void Awake() override;
    void Start() override;

private:
    void LoadNext();
};

}  // namespace redline
