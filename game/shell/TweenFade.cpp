/*
 * Moves one alpha value towards the target held in fade and copies it to the image and the canvas
 * group. SetDetail only schedules the change of target; EnableIt or DisableIt makes it later, and
 * Update's steps do the moving.
 */
#include "game/shell/TweenFade.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace redline {

TweenFade::TweenFade() {
    Method("EnableIt", &TweenFade::EnableIt);
    Method("DisableIt", &TweenFade::DisableIt);
}

void TweenFade::Start() {
    currentImage = gameObject().GetComponent<rl::Image>();
    canvasGroup = gameObject().GetComponent<rl::CanvasGroup>();
    if (rl::Image* image = currentImage.get()) expectedColor = image->color;
}

void TweenFade::Update() {
    Step(rl::Time::unscaledDeltaTime());
}

void TweenFade::Step(double seconds) {
    // A reference, so the level carries over from step to step and a reversed fade continues from
    // where it is.
    float& a = expectedColor.a;
    // A fade of no length jumps.
    const float change = speed > 0 ? static_cast<float>(seconds / speed) : 2.0f;
    rl::CanvasGroup* group = canvasGroup.get();
    if (fade) {
        a += change;
        // With speed 2 and steps of 0.5 s the level rises by 0.25. Exactly 1 does not pass this
        // test; the next step overshoots, is clamped and turns presses on.
        if (a > 1) {
            a = 1;
            if (group) group->blocksRaycasts = true;
        }
    } else {
        if (group) group->blocksRaycasts = false;
        a = std::max(a - change, 0.0f);
    }
    if (rl::Image* image = currentImage.get())
        image->color = {expectedColor.r, expectedColor.g, expectedColor.b, a};
    if (group) group->alpha = a;
}

void TweenFade::DisableIt() {
    fade = false;
    if (rl::CanvasGroup* group = canvasGroup.get()) group->blocksRaycasts = false;
}

void TweenFade::SetDetail(bool fadeIn, float fadeSpeed, float inDelaySeconds, float outDelaySeconds) {
    // Takes effect at once, so a fade already running changes pace before the delay is over.
    speed = fadeSpeed;
    inDelay = inDelaySeconds;
    outDelay = outDelaySeconds;
    const float delay = fadeIn ? inDelay : outDelay;
    rl::Tween::TraceRequest(gameObject(), "fade", fadeIn ? "alpha=1" : "alpha=0", rl::Tween::Decimal(speed),
                            rl::Tween::Decimal(delay), "linear");
    // Only a pending call of the same kind is replaced: an earlier request of the other kind still
    // runs at its own time.
    const char* method = fadeIn ? "EnableIt" : "DisableIt";
    CancelInvoke(method);
    Invoke(method, delay);
}

}  // namespace redline
