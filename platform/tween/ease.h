#pragma once
// The ease curves of the tweening library (tweeny), one name per curve. Names follow the usual
// "easeIn"/"easeOut"/"easeInOut" + family pattern; tweeny's own family names are in brackets.
#include <optional>
#include <span>
#include <string_view>

namespace rl {

enum class Ease {
    linear,  // the library's first curve, and the one used when none is named
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,  // quadratic
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,  // cubic
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,  // quartic
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,  // quintic
    easeInSine,
    easeOutSine,
    easeInOutSine,  // sinusoidal
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,  // exponential
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,  // circular
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,  // bounce
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,  // elastic
    easeInBack,
    easeOutBack,
    easeInOutBack,  // back
};

// Every curve, in declaration order.
std::span<const Ease> AllEases();
std::string_view EaseName(Ease ease);
// Exact, case-sensitive names only.
std::optional<Ease> EaseFromName(std::string_view name);
// The library's function of the curve: value at progress p (0..1) between a and b.
using EaseFunction = float (*)(float p, float a, float b);
EaseFunction EaseFunctionOf(Ease ease);
// The curve at progress t (0..1): 0 at t = 0 and 1 at t = 1; back and elastic overshoot between.
float EaseValue(Ease ease, float t);

}  // namespace rl
