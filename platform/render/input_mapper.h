#pragma once
// Maps the window's devices onto the one input stream, so the game cannot tell a
// mouse click from a script's tap:
//  - a press on a control (the front-most one under the pointer) is a click on it; a press
//    on no control is a press with no target, its release a release, and motion while
//    held moves in axis units of kPixelsPerAxisUnit pixels each;
//  - Space / Enter / gamepad A: the primary tap, a finger on the middle of the screen: a click on
//    the control there (the full-screen tap-to-play page), else a press and release on nothing
//    (what the boost meter counts);
//  - 1..5, N or 0: a click on the gear control ChangeGearTo1..5 / ChangeGearTo0, when it is
//    active and interactable; gamepad shoulders R/L: the next / previous gear;
//  - A: the console command `autoshift` on/off (when registered);
//  - every key of rl::Key also goes in as KeyDown / KeyUp (C switches the camera view,
//    Escape goes back); gamepad B is Escape;
//  - window focus lost / regained: focus events; the mouse wheel: wheel events;
//  - typed text (UTF-8) and Backspace while an input field has the focus: the field's new text, as
//    a type event; the keys then type rather than shift or switch, and Enter or Escape ends the
//    typing.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rl {

class GameObject;

class InputMapper {
public:
    static constexpr float kPixelsPerAxisUnit = 20;
    enum class PadButton { A, B, Start, RightShoulder, LeftShoulder };
    // The control under a point of the screen (top-left origin, pixels), or nullptr.
    using Picker = std::function<GameObject*(Vec2 point, Vec2 screen)>;
    // Runs a console command; false when no such command is registered.
    using Command = std::function<bool(const std::vector<std::string>& words)>;

    InputMapper(InputQueue& queue, Picker picker, Command command);

    void MouseDown(Vec2 point, Vec2 screen);
    void MouseMove(Vec2 deltaPixels);
    void MouseUp();
    // The mouse wheel turned by `notches` (positive: away from the player).
    void Wheel(float notches);
    void KeyDown(Key key);
    void KeyUp(Key key);
    void Pad(PadButton button);
    void Focus(bool on);
    // Typed text for the focused field, if there is one; within one poll the pieces add up.
    bool TextInput(const std::string& utf8);
    // Removes the last character of the focused field's text.
    bool Backspace();
    // Ends the typing into the focused field.
    void EndTyping();
    // True while a field takes the keys as text.
    static bool Typing();
    // Called after each poll of the window's events: the next poll starts from the field's own text.
    void EndPoll() { composing_ = false; }
    // The drawable's size in pixels, where the primary tap lands; until it is set, on nothing.
    void SetScreenSize(Vec2 size) { screen_ = size; }

    // The gear last asked for through this mapper (the gamepad shoulders step from it).
    int requestedGear() const { return gear_; }

private:
    void Tap();
    void ClickGear(int gear);
    void Click(GameObject* control);

    InputQueue& queue_;
    Picker picker_;
    Command command_;
    Vec2 screen_;
    bool held_ = false;  // a press with no target is down
    bool autoshift_ = false;
    int gear_ = 0;
    Ref<GameObject> gearControl_;  // the gear control last clicked; gone after a scene load
    bool composing_ = false;       // typed_ holds this poll's text for the focused field
    std::string typed_;
    void PushTyped();
};

// An active object of that name with an active, enabled, interactable control on it.
GameObject* FindControl(const std::string& name);

}  // namespace rl
