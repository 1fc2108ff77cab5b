#pragma once
// A stand-in for an element's animation controller: it keeps named boolean parameters, and the
// parameter "In" slides the element in (to where it was laid out) or out (outOffset away from
// there) with a tween. Setting a parameter is traced as `tween` {obj, kind: "animator",
// to: "In=true", time, delay: 0, ease}; the slide itself runs like any move tween, on the game
// clock, so the window shows it. An animator with a pulse (pulseScale above 0) also swells the
// element and lets it go again, over and over, for as long as it is enabled (on the real clock, so
// a paused or slowed game does not stop it), traced once each time it starts as `tween` {obj,
// kind: "animator", to: "pulse=true", time: the period, delay: 0, ease: "easeInOutSine"}.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace rl {

class Animator : public Component {
public:
    // The slide of "In": where the element lies when out, relative to where it was laid out (for
    // UI elements in canvas units of anchoredPosition, otherwise in local position units).
    Vec2 outOffset{-1600, 0};
    float slideTime = 0.35f;
    Ease slideEase = Ease::easeOutCubic;
    // Whether the element starts in; when not, it is put out of view when it starts (or when a
    // parameter is first set, if that comes earlier).
    bool startIn = false;
    // The pulse: the element's scale swings from its own to pulseScale more and back every
    // pulsePeriod real seconds; 0 for none.
    float pulseScale = 0;
    float pulsePeriod = 1.2f;

    void SetBool(std::string_view name, bool value);
    // A parameter never set reads as false.
    bool GetBool(std::string_view name) const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Settle();
    Vec2 Home();
    Vec2 Position() const;
    void Place(Vec2 p);

    std::map<std::string, bool, std::less<>> bools_;
    std::optional<Vec2> home_;
    bool settled_ = false;
    // The pulse under way: the scale it swings from and how far into it the element is.
    std::optional<Vec3> pulseFrom_;
    double pulseAt_ = 0;
};

}  // namespace rl
