#include "platform/tween/animator.h"

#include "platform/core/gameobject.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace rl {

void Animator::Start() {
    // An "In" set before the first frame decides where the element starts.
    if (bools_.contains("In")) return;
    bools_["In"] = startIn;
    if (startIn) return;
    const Vec2 out = Home() + outOffset;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) {
        rt->anchoredPosition = out;
    } else {
        gameObject().transform().localPosition.x = out.x;
        gameObject().transform().localPosition.y = out.y;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    bools_[std::string(name)] = value;
    Tween::TraceRequest(gameObject(), "animator", std::string(name) + (value ? "=true" : "=false"),
                        Tween::Decimal(slideTime), 0, EaseName(slideEase));
    if (name != "In") return;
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
    if (!home_) home_ = Position();
    return *home_;
}

Vec2 Animator::Position() const {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->anchoredPosition;
    const Vec3& p = gameObject().transform().localPosition;
    return {p.x, p.y};
}

}  // namespace rl
