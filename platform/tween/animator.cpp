/*
 * Slides an element between its resting place and an offset from it, and swells its scale in a
 * loop. The resting place is read once, before anything here moves the element, and both slide
 * targets are worked out from it, so repeated or interrupted slides do not drift. The slide is
 * handed to Tween, while the pulse writes the scale itself in Update, from a base saved on
 * enabling and put back on disabling.
 */
#include "platform/tween/animator.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace rl {

void Animator::Start() {
    Settle();
}

void Animator::OnEnable() {
    // A set pulseFrom_ marks a pulse under way; reading the scale again then would save a swollen
    // one as the base.
    if (pulseScale <= 0 || pulsePeriod <= 0 || pulseFrom_) return;
    pulseFrom_ = gameObject().transform().localScale;
    pulseAt_ = 0;
    Tween::TraceRequest(gameObject(), "animator", "pulse=true", Tween::Decimal(pulsePeriod), 0,
                        EaseName(Ease::easeInOutSine));
}

void Animator::OnDisable() {
    if (!pulseFrom_) return;
    gameObject().transform().localScale = *pulseFrom_;
    pulseFrom_.reset();
}

void Animator::Update() {
    if (!pulseFrom_) return;
    pulseAt_ = std::fmod(pulseAt_ + Time::unscaledDeltaTime(), static_cast<double>(pulsePeriod));
    // Swings from 0 to pulseScale at half the period and back: with pulseScale 0.1 and a period of
    // 1.2, the scale factor is 1 at 0 s, 1.05 at 0.3 s and 1.1 at 0.6 s.
    const float swell =
        pulseScale * 0.5f * (1 - static_cast<float>(std::cos(2 * kPi * pulseAt_ / pulsePeriod)));
    Vec3& scale = gameObject().transform().localScale;
    scale.x = pulseFrom_->x * (1 + swell);
    scale.y = pulseFrom_->y * (1 + swell);
}

void Animator::Settle() {
    if (settled_) return;
    settled_ = true;
    (void)Home();
    bools_.try_emplace("In", startIn);
    if (!startIn) Place(Home() + outOffset);
}

void Animator::SetBool(std::string_view name, bool value) {
    // A page shown in the frame it is switched on sets "In" before this starts: the element is put
    // out first, so it still slides in rather than appearing in place.
    Settle();
    bools_[std::string(name)] = value;
    Tween::TraceRequest(gameObject(), "animator", std::string(name) + (value ? "=true" : "=false"),
                        Tween::Decimal(slideTime), 0, EaseName(slideEase));
    if (name != "In") return;
    // With a home of (100, 40) and an outOffset of (-1600, 0), out is (-1500, 40).
    const Vec2 target = value ? Home() : Home() + outOffset;
    Tween::MoveToUntraced(&gameObject(), {{"x", target.x},
                                          {"y", target.y},
                                          {"islocal", true},
                                          {"time", slideTime},
                                          {"delay", 0},
                                          {"easetype", std::string(EaseName(slideEase))}});
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

Vec2 Animator::Home() {
    // Kept from the first call on, since later the element may be out or in mid-slide.
    if (!home_) home_ = Position();
    return *home_;
}

void Animator::Place(Vec2 p) {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) {
        rt->anchoredPosition = p;
    } else {
        gameObject().transform().localPosition.x = p.x;
        gameObject().transform().localPosition.y = p.y;
    }
}

Vec2 Animator::Position() const {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->anchoredPosition;
    const Vec3& p = gameObject().transform().localPosition;
    return {p.x, p.y};
}

}  // namespace rl
