#pragma once
// The one input stream: the window, the script runner and autoshift all push events
// here, and the engine hands them to the game at the start of the next frame, so no
// component knows who pressed.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/keys.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rl {

class GameObject;

// A control the pointer can press (buttons, gear points) or drag.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual bool Interactable() const { return true; }
    virtual void OnPointerClick() {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnDrag(float /*dx*/, float /*dy*/) {}
};

// A control that takes typed text (input fields).
class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual void SetTypedText(const std::string& text) = 0;
};

struct InputEvent {
    enum class Kind { Press, Release, Move, Click, Type, KeyDown, KeyUp, Focus, Wheel };
    Kind kind = Kind::Press;
    Ref<GameObject> target;  // the control hit (empty: no control)
    Vec2 delta;           // Move: pointer movement in axis units; Wheel: notches (y up: away from the player)
    std::string text;     // Type
    Key key = Key::None;  // KeyDown / KeyUp
    bool on = false;      // Focus
};

using InputQueue = std::deque<InputEvent>;

// What components poll, valid for the current frame.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0);  // the primary pointer was pressed this frame
    static bool GetMouseButton(int button = 0);      // held
    static bool GetMouseButtonUp(int button = 0);
    // "Mouse X" / "Mouse Y": pointer movement this frame, in axis units; "Mouse ScrollWheel": the
    // wheel's notches this frame (positive: turned away from the player).
    static float GetAxis(const std::string& axis);
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    // The control that the pointer pressed this frame, if any.
    static GameObject* PressedControl();

    // A tool over the game (the mediation debugger) that takes keys first: a key it takes (returns
    // true for) as it goes down is not seen by the game that frame, nor held. One taker; empty: none.
    using KeyTaker = std::function<bool(Key key)>;
    static void SetKeyTaker(KeyTaker taker);

    // Engine side.
    static void BeginFrame();
    static void Apply(const InputEvent& e);
    static void Reset();
};

}  // namespace rl
