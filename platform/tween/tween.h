#pragma once
// Tweens: an object's position or scale moves to a target over a time, after a delay, along
// one of the library's ease curves (platform/tween/ease.h). Requests name their parameters:
//
//   "x", "y", "z"  target coordinates (move) or scale factors (scale); an axis left out is left
//                  alone, so {"y", 0} shrinks only the height
//   "islocal"      move only: true moves the position relative to the parent, false (the
//                  default) the world position
//   "time"         seconds of the motion (default 1; 0 or less jumps at the start)
//   "delay"        seconds before the motion starts (default 0)
//   "easetype"     the curve's name, "linear" (the default) or "easeOutSine" and so on
//
// UI objects (those with a RectTransform) have no world position of their own: "x" and "y"
// move their anchoredPosition whether or not "islocal" is set, and "z" the transform's local z.
//
// Tweens run on the game clock (a time scale of 0 holds them) and are advanced once a frame
// after the routines and delayed calls. A motion takes its starting point when its delay is
// over. A newer request takes the axes it names away from older requests of the same kind on
// the same object, whether they already run or still wait, so the latest request wins. Every
// request is traced as `tween` {obj, kind, to, time, delay, ease}.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace rl {

class GameObject;

// One named parameter: a number, a flag or a text.
class TweenArg {
public:
    TweenArg(double v) : v_(v) {}
    TweenArg(float v);  // kept as the decimal it was written as: 0.45f stays 0.45
    TweenArg(int v) : v_(static_cast<double>(v)) {}
    TweenArg(bool v) : v_(v) {}
    TweenArg(const char* s) : v_(std::string(s)) {}
    TweenArg(std::string s) : v_(std::move(s)) {}
    TweenArg(std::string_view s) : v_(std::string(s)) {}

    std::optional<double> number() const;
    std::optional<bool> flag() const;
    const std::string* text() const;

private:
    std::variant<double, bool, std::string> v_;
};

using TweenArgs = std::map<std::string, TweenArg, std::less<>>;

class Tween {
public:
    enum class Kind { Move, Scale };

    // Without a running engine or an object the request is dropped. A parameter of the wrong
    // type, or an unknown curve name, is logged and read as its default.
    static void MoveTo(GameObject* obj, const TweenArgs& args);
    static void ScaleTo(GameObject* obj, const TweenArgs& args);
    // As MoveTo, without the trace event: for motions that are part of another traced request
    // (an animator's slide).
    static void MoveToUntraced(GameObject* obj, const TweenArgs& args);

    // Drops every motion of the object, running or waiting; the object stays where it is.
    static void Stop(GameObject* obj);
    // Motions of the object that still run or wait.
    static int Count(const GameObject* obj);

    // The `tween` trace event; `to` names the target, as "x=1 y=1" or "alpha=0".
    static void TraceRequest(const GameObject& obj, std::string_view kind, std::string to, double time,
                             double delay, std::string_view ease);
    // A number as the trace writes it in `to`: "1", "-3048", "0.5".
    static std::string NumberText(double v);
    // A float as the decimal it was written as (0.45f gives 0.45, not 0.449999988).
    static double Decimal(float v);
};

}  // namespace rl
