/*
 * Drives one engine voice from the race controller's state: each late update either stops it or
 * sets its pitch, load and limiter and keeps it playing.
 */
#include "game/race/EngineSound.h"

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/audio/engine_voice.h"
#include "platform/core/gameobject.h"

namespace redline {

void EngineSound::Start() {
    voice_ = gameObject().GetComponent<rl::EngineVoice>();
    if (!voice_) voice_ = gameObject().AddComponent<rl::EngineVoice>();
}

void EngineSound::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!voice_) return;
    const bool running = gm && gm->taptoplay && !gm->destroy && !gm->ispagethare;
    if (!running) {
        voice_->Stop();
        return;
    }
    const float f = gm->EngineFraction();
    // Linear from idle to limit: a fraction of 0.5 gives 32 + 258 x 0.5 = 161.
    voice_->SetPitch(kIdleHz + (kLimitHz - kIdleHz) * f);
    RearWheelDrive* car = gm->playerCar.get();
    const bool driving = gm->startGame && gm->currentGear >= 1 && car && !car->finishpoint;
    voice_->SetLoad(driving ? 1.0f : 0.15f);
    // While reducedValue is above 0 the dial is still bouncing off the limit.
    voice_->SetLimiter(gm->currentGear >= 1 && (f >= 0.99f || gm->reducedValue > 0));
    voice_->Play();
}

}  // namespace redline
