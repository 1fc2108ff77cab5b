/*
 * Schedules LoadNext by its registered name in Start, after marking the ads object to survive the
 * scene change that follows.
 */
#include "game/shell/SplashLoader.h"

#include "platform/core/engine.h"

namespace redline {

void SplashLoader::Awake() {
    Method("LoadNext", &SplashLoader::LoadNext);
}

void SplashLoader::Start() {
    if (rl::GameObject* parents = adsParents.get()) DontDestroyOnLoad(parents);
    Invoke("LoadNext", kWait);
}

void SplashLoader::LoadNext() {
    if (rl::Engine* e = rl::Engine::Current()) e->LoadScene(kNextScene);
}

}  // namespace redline
