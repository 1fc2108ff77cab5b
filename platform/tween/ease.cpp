/*
 * Ties each curve's enum value, its name and its tweeny function together in one compile-time
 * table. Lookups by value index the table directly, while lookups by name scan it. Tweens take the
 * raw function and let tweeny drive it; EaseValue is the direct way to sample a curve, with its
 * ends pinned.
 */
#include "platform/tween/ease.h"

#include <tweeny/tweeny.h>
#include <cstdint>  // tweeny needs it and does not include it

#include <array>

namespace rl {
namespace {

using Fn = EaseFunction;

// Tweeny's curves are classes with a templated static run; each instance of this wrapper is a
// plain function with one common signature, so its address fits the table.
template <class Curve>
float Run(float p, float a, float b) {
    return Curve::template run<float>(p, a, b);
}

struct Entry {
    Ease ease;
    std::string_view name;
    Fn fn;
};

using E = tweeny::easing;
// Row order must follow the enum: easeOutCubic has the value 5, so it sits in row 5, counting from
// 0.
constexpr std::array kCurves{
    Entry{Ease::linear, "linear", Run<E::linearEasing>},
    Entry{Ease::easeInQuad, "easeInQuad", Run<E::quadraticInEasing>},
    Entry{Ease::easeOutQuad, "easeOutQuad", Run<E::quadraticOutEasing>},
    Entry{Ease::easeInOutQuad, "easeInOutQuad", Run<E::quadraticInOutEasing>},
    Entry{Ease::easeInCubic, "easeInCubic", Run<E::cubicInEasing>},
    Entry{Ease::easeOutCubic, "easeOutCubic", Run<E::cubicOutEasing>},
    Entry{Ease::easeInOutCubic, "easeInOutCubic", Run<E::cubicInOutEasing>},
    Entry{Ease::easeInQuart, "easeInQuart", Run<E::quarticInEasing>},
    Entry{Ease::easeOutQuart, "easeOutQuart", Run<E::quarticOutEasing>},
    Entry{Ease::easeInOutQuart, "easeInOutQuart", Run<E::quarticInOutEasing>},
    Entry{Ease::easeInQuint, "easeInQuint", Run<E::quinticInEasing>},
    Entry{Ease::easeOutQuint, "easeOutQuint", Run<E::quinticOutEasing>},
    Entry{Ease::easeInOutQuint, "easeInOutQuint", Run<E::quinticInOutEasing>},
    Entry{Ease::easeInSine, "easeInSine", Run<E::sinusoidalInEasing>},
    Entry{Ease::easeOutSine, "easeOutSine", Run<E::sinusoidalOutEasing>},
    Entry{Ease::easeInOutSine, "easeInOutSine", Run<E::sinusoidalInOutEasing>},
    Entry{Ease::easeInExpo, "easeInExpo", Run<E::exponentialInEasing>},
    Entry{Ease::easeOutExpo, "easeOutExpo", Run<E::exponentialOutEasing>},
    Entry{Ease::easeInOutExpo, "easeInOutExpo", Run<E::exponentialInOutEasing>},
    Entry{Ease::easeInCirc, "easeInCirc", Run<E::circularInEasing>},
    Entry{Ease::easeOutCirc, "easeOutCirc", Run<E::circularOutEasing>},
    Entry{Ease::easeInOutCirc, "easeInOutCirc", Run<E::circularInOutEasing>},
    Entry{Ease::easeInBounce, "easeInBounce", Run<E::bounceInEasing>},
    Entry{Ease::easeOutBounce, "easeOutBounce", Run<E::bounceOutEasing>},
    Entry{Ease::easeInOutBounce, "easeInOutBounce", Run<E::bounceInOutEasing>},
    Entry{Ease::easeInElastic, "easeInElastic", Run<E::elasticInEasing>},
    Entry{Ease::easeOutElastic, "easeOutElastic", Run<E::elasticOutEasing>},
    Entry{Ease::easeInOutElastic, "easeInOutElastic", Run<E::elasticInOutEasing>},
    Entry{Ease::easeInBack, "easeInBack", Run<E::backInEasing>},
    Entry{Ease::easeOutBack, "easeOutBack", Run<E::backOutEasing>},
    Entry{Ease::easeInOutBack, "easeInOutBack", Run<E::backInOutEasing>},
};

// Of() indexes the table by the curve's number.
static_assert([] {
    // A misplaced row stops the build. The loop covers the rows only, so an enum value added at
    // the end without a row gets past it.
    for (std::size_t i = 0; i < kCurves.size(); ++i)
        if (static_cast<std::size_t>(kCurves[i].ease) != i) return false;
    return true;
}());

constexpr std::array<Ease, kCurves.size()> kAll = [] {
    std::array<Ease, kCurves.size()> a{};
    for (std::size_t i = 0; i < kCurves.size(); ++i) a[i] = kCurves[i].ease;
    return a;
}();

// A value outside the table, including a negative one, which wraps to a huge index, falls back to
// the linear row.
const Entry& Of(Ease ease) {
    auto i = static_cast<std::size_t>(ease);
    return i < kCurves.size() ? kCurves[i] : kCurves[0];
}

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const Ease> AllEases() {
    return kAll;
}

std::string_view EaseName(Ease ease) {
    return Of(ease).name;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const Entry& e : kCurves)
        if (e.name == name) return e.ease;
    return std::nullopt;
}

// Near its ends this is the raw curve: a caller that needs an exact landing must write the target
// itself, as the tween driver does.
EaseFunction EaseFunctionOf(Ease ease) {
    return Of(ease).fn;
}

float EaseValue(Ease ease, float t) {
    // The exponential curves stop 2^-10 short of their ends; a finished motion lands exactly.
    if (t <= 0) return 0;
    // Without this, easeOutExpo at 1 would give 1 - 1/1024, about 0.999.
    if (t >= 1) return 1;
    return Of(ease).fn(t, 0.0f, 1.0f);
}

}  // namespace rl
