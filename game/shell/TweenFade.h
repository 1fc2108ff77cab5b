#pragma once
// Fades one element (its image and its canvas group) in or out, stepped every frame on the real
// clock, so fades go on while the game time stands still. The requests themselves wait on the game
// clock: SetDetail schedules "EnableIt" / "DisableIt" after the request's delay, and those set the
// target. While fading out, the element's group lets presses through; it takes them again once a
// fade-in has reached full opacity.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/color.h"

namespace rl {
class CanvasGroup;
class Image;
}  // namespace rl

namespace redline {

class TweenFade : public rl::Component {
public:
    rl::Ref<rl::Image> currentImage;       // on the same object, found when it starts; may be absent
    rl::Ref<rl::CanvasGroup> canvasGroup;  // likewise
    bool fade = false;                     // the target: true fades in, false out
    float speed = 1;                       // seconds of a full fade
    float inDelay = 0, outDelay = 0;       // the delays of the last request
    rl::Color expectedColor{0, 0, 0, 0};   // the image's colour at start; its alpha is the fade level

    TweenFade();
    void Start() override;
    void Update() override;

    // A fade in (fade true) after inDelay seconds of game time, or out after outDelay. Traced as
    // `tween` {obj, kind: "fade", to: "alpha=1" or "alpha=0", time: speed, delay, ease: "linear"}.
    void SetDetail(bool fade, float speed, float inDelay, float outDelay);

    // The fade level after `seconds` of real time (what Update applies each frame).
    void Step(double seconds);

private:
    void EnableIt() { fade = true; }
    // Presses pass through from the moment a fade-out starts, not from the next frame's step.
    void DisableIt();
};

}  // namespace redline
