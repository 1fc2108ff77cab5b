/*
 * Plays a named clip on a throwaway object: the clip is looked up first, then the object is
 * created, placed, given its source and started, and DestroyInSec is added to end it.
 */
#include "game/shell/SoundEffects.h"

#include <string>

#include "game/shell/DestroyInSec.h"
#include "platform/audio/audio_source.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"

namespace redline {
namespace {

rl::Vec3 MainCameraPosition() {
    // Inactive cameras are passed over; the first active one found wins.
    for (rl::GameObject* g : rl::GameObject::FindGameObjectsWithTag("MainCamera"))
        if (g->activeInHierarchy()) return g->transform().position();
    return rl::Vec3::zero();
}

}  // namespace

rl::GameObject* PlaySoundEffect(std::string_view name) {
    auto clip = rl::AudioClips::Get(name);
    // Checked before anything is created, so an unknown name leaves no empty object behind.
    if (!clip) {
        rl::Debug::LogWarning("no sound effect named \"" + std::string(name) + "\"");
        return nullptr;
    }
    rl::GameObject* g = rl::GameObject::Create(std::string(name));
    if (!g) return nullptr;
    g->transform().SetPosition(MainCameraPosition());
    rl::Component::DontDestroyOnLoad(g);
    auto* source = g->AddComponent<rl::AudioSource>();
    source->clip = clip;
    source->Play();
    g->AddComponent<DestroyInSec>();
    return g;
}

}  // namespace redline
