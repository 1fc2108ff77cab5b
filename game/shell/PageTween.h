#pragma once
// Pages whose elements slide, scale and fade in and out. A page lists its elements, each with
// its kind of motion, the side it leaves to, its timing and its curve; showing the page runs every
// element's in-motion, hiding it every element's out-motion. Moves and scales are tweens (game
// clock, every motion local); animator entries set the element's "In" parameter; fades go
// through the element's TweenFade.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/tween/ease.h"

namespace rl {
class GameObject;
}

namespace redline {

class TweenFade;

enum class TweenType { moveTo, scaleTo, animator, scaleToY, scaleToX, FadeTo };

// The side an element leaves to.
enum class TweenDirection { left, right, up, down };

// One element of a page.
struct TweenComponentDetail {
    rl::Ref<rl::GameObject> tweenObj;
    bool isLocal = false;  // not used: every motion is local
    TweenType tweenType = TweenType::moveTo;
    rl::Ease easeType = rl::Ease::linear;
    TweenDirection tweenDirection = TweenDirection::left;
    rl::Ref<TweenFade> fadeImage;  // the fade of a FadeTo entry
    bool enableOnTween = false;    // also switch the element on as the page shows, off after it hides
    float inDelay = 0;
    float outDelay = 0;
    float time = 0;  // seconds of either motion
    bool useCustomDirection = false;
    float customDirection = 2048;
    int defaultDirection = 3048;

    void OnTween() const;
    void OnDeTween() const;
    // The local position a moveTo element leaves to.
    rl::Vec3 GetDirection() const;
};

class PageTween : public rl::Component {
public:
    std::vector<TweenComponentDetail> tweeContents;  // handled in list order

    PageTween();
    // Switches the page on and runs every in-motion.
    void TweenPage();
    // Runs every out-motion; the page's own object stays on.
    void DeTweenPage();

private:
    rl::Routine SetActiveAfter(rl::Ref<rl::GameObject> obj, bool on, double seconds);
};

}  // namespace redline
