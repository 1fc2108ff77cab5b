/*
 * Plays a page's entries in or out. PageTween walks its list and hands each entry to Run, which
 * picks the tween, animator or fade for its type and swaps the end values by direction. Entries
 * start in the same call and are staggered only by their own delays. Switching elements on and off
 * runs beside the motions in separate coroutines, timed by the clock and not by the motion's end.
 */
#include "game/shell/PageTween.h"

#include <string>

#include "game/shell/TweenFade.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween.h"

namespace redline {
namespace {

rl::TweenArgs Args(const TweenComponentDetail& d, float delay, rl::TweenArgs axes) {
    axes.emplace("islocal", true);
    axes.emplace("time", d.time);
    axes.emplace("delay", delay);
    axes.emplace("easetype", rl::EaseName(d.easeType));
    return axes;
}

// Runs the entry's motion towards "in" (true) or "out".
void Run(const TweenComponentDetail& d, bool in) {
    rl::GameObject* obj = d.tweenObj.get();
    const float delay = in ? d.inDelay : d.outDelay;
    // Scales end at 1 or 0, so an element designed at another scale comes in at 1.
    const float s = in ? 1.0f : 0.0f;
    switch (d.tweenType) {
        case TweenType::moveTo: {
            // The in-motion ends at the local origin, so an element's resting place must be zero
            // within its parent.
            const rl::Vec3 to = in ? rl::Vec3::zero() : d.GetDirection();
            rl::Tween::MoveTo(obj, Args(d, delay, {{"x", to.x}, {"y", to.y}, {"z", to.z}}));
            break;
        }
        case TweenType::scaleTo:
            rl::Tween::ScaleTo(obj, Args(d, delay, {{"x", s}, {"y", s}, {"z", s}}));
            break;
        case TweenType::scaleToY:
            // Only the y key is passed, as this type is meant to animate one axis.
            rl::Tween::ScaleTo(obj, Args(d, delay, {{"y", s}}));
            break;
        case TweenType::scaleToX:
            rl::Tween::ScaleTo(obj, Args(d, delay, {{"x", s}}));
            break;
        case TweenType::animator:
            // The entry's time, delays and curve play no part here; the animator's own states set
            // the pace.
            if (rl::Animator* a = obj ? obj->GetComponent<rl::Animator>() : nullptr) a->SetBool("In", in);
            break;
        case TweenType::FadeTo:
            // The fade gets the direction and both delays, unlike the tweens, which get just the
            // one chosen above.
            if (TweenFade* f = d.fadeImage.get())
                f->SetDetail(in, d.time, d.inDelay, d.outDelay);
            else
                rl::Debug::LogWarning("PageTween: a fade entry without a TweenFade" +
                                      (obj ? " on " + obj->name : std::string()));
            break;
    }
}

}  // namespace

void TweenComponentDetail::OnTween() const {
    Run(*this, true);
}

void TweenComponentDetail::OnDeTween() const {
    Run(*this, false);
}

rl::Vec3 TweenComponentDetail::GetDirection() const {
    // With the defaults, left gives x = -3048; customDirection counts only when its switch is on.
    const float d = useCustomDirection ? customDirection : static_cast<float>(defaultDirection);
    switch (tweenDirection) {
        case TweenDirection::left:
            return {-d, 0, 0};
        case TweenDirection::right:
            return {d, 0, 0};
        case TweenDirection::up:
            return {0, d, 0};
        case TweenDirection::down:
            return {0, -d, 0};
    }
    // Reached only by a value outside the enum, since the four sides return above.
    return {d, d, d};
}

PageTween::PageTween() {
    Method("TweenPage", &PageTween::TweenPage);
    Method("DeTweenPage", &PageTween::DeTweenPage);
}

void PageTween::TweenPage() {
    rl::Trace::Emit("pagetween", {{"obj", gameObject().name}, {"op", "in"}});
    for (const TweenComponentDetail& d : tweeContents) {
        // Done inside the loop, before the entry's motion starts; a page with an empty list is not
        // switched on.
        gameObject().SetActive(true);
        d.OnTween();
        if (d.enableOnTween) StartCoroutine(SetActiveAfter(d.tweenObj, true, d.inDelay));
    }
}

void PageTween::DeTweenPage() {
    rl::Trace::Emit("pagetween", {{"obj", gameObject().name}, {"op", "out"}});
    for (const TweenComponentDetail& d : tweeContents) {
        // A 0.3 s motion switches its element off 0.8 s after the call.
        d.OnDeTween();
        // Counted from the call, without the out-delay: an element with a long out-delay goes off
        // before its motion starts.
        if (d.enableOnTween) StartCoroutine(SetActiveAfter(d.tweenObj, false, d.time + 0.5));
    }
}

// The reference is taken by value so that the coroutine keeps its own copy across the wait; the
// caller's entry may be gone by then.
rl::Routine PageTween::SetActiveAfter(rl::Ref<rl::GameObject> obj, bool on, double seconds) {
    co_await rl::WaitForSeconds(seconds);
    // The element may have been destroyed during the wait, so it is looked up again here.
    if (rl::GameObject* g = obj.alive()) g->SetActive(on);
}

}  // namespace redline
