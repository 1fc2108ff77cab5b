/*
 * Translates mouse, keyboard, gamepad and text input into events appended to one queue, which is
 * held by reference and must outlive the mapper. A pointer press goes through the picker: a hit
 * becomes a Click, a miss becomes a Press that stays held until MouseUp. Keys and pad buttons
 * reuse the same paths through Tap and ClickGear. Text edits collect in typed_ until EndPoll, so
 * that call has to follow each poll.
 */
#include "platform/render/input_mapper.h"

#include <algorithm>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/ui/input_field.h"

namespace rl {
namespace {
constexpr std::string_view kGearPrefix = "ChangeGearTo";
// GearOf reads a single digit, so this cannot go above 9 without changing its parsing.
constexpr int kTopGear = 5;

// The gear a gear control selects, or -1 for any other control.
int GearOf(const GameObject* control) {
    // "ChangeGearTo3" is 12 + 1 characters long and gives 3; "ChangeGearTo7" and "ChangeGearTo12"
    // both give -1.
    if (!control) return -1;
    std::string_view n = control->name;
    if (n.size() != kGearPrefix.size() + 1 || !n.starts_with(kGearPrefix)) return -1;
    char d = n.back();
    return d >= '0' && d <= '0' + kTopGear ? d - '0' : -1;
}
}  // namespace

// Takes the first match in the engine's object order. An object with the right name but no usable
// control is passed over and the search goes on. Without a current engine the result is nullptr.
GameObject* FindControl(const std::string& name) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (auto& o : e->objects()) {
        if (o->IsDestroyed() || o->name != name || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            auto* p = dynamic_cast<PointerTarget*>(c.get());
            if (p && c->isActiveAndEnabled() && p->Interactable()) return o.get();
        }
    }
    return nullptr;
}

InputMapper::InputMapper(InputQueue& queue, Picker picker, Command command)
    : queue_(queue), picker_(std::move(picker)), command_(std::move(command)) {}

// The gear is recorded when the click is queued, before the game has handled it. held_ stays
// untouched, so a click on a control is followed by no Move or Release.
void InputMapper::Click(GameObject* control) {
    if (int g = GearOf(control); g >= 0) {
        gear_ = g;
        gearControl_ = Ref<GameObject>(control);
    }
    queue_.push_back({.kind = InputEvent::Kind::Click, .target = Ref<GameObject>(control)});
}

void InputMapper::MouseDown(Vec2 point, Vec2 screen) {
    if (held_) MouseUp();  // a second button while one is held: the first one ends
    InputField::Blur();    // a press elsewhere ends the typing; a press on a field focuses it again
    if (GameObject* control = picker_ ? picker_(point, screen) : nullptr) {
        Click(control);
        return;
    }
    held_ = true;
    queue_.push_back({.kind = InputEvent::Kind::Press});
}

void InputMapper::MouseMove(Vec2 deltaPixels) {
    if (!held_) return;
    // At 20 pixels per unit, a drag of 50 pixels becomes 2.5.
    queue_.push_back({.kind = InputEvent::Kind::Move, .delta = deltaPixels * (1.0f / kPixelsPerAxisUnit)});
}

void InputMapper::Wheel(float notches) {
    queue_.push_back({.kind = InputEvent::Kind::Wheel, .delta = {0, notches}});
}

void InputMapper::MouseUp() {
    if (!held_) return;
    held_ = false;
    queue_.push_back({.kind = InputEvent::Kind::Release});
}

// A held press is ended first, so the queue never gets a second Press before the Release of the
// first.
void InputMapper::Tap() {
    if (held_) MouseUp();
    const Vec2 middle = screen_ * 0.5f;
    if (GameObject* control = picker_ && screen_.x > 0 ? picker_(middle, screen_) : nullptr) {
        Click(control);
        return;
    }
    queue_.push_back({.kind = InputEvent::Kind::Press});
    queue_.push_back({.kind = InputEvent::Kind::Release});
}

// When no usable control has that name nothing is queued and gear_ keeps its value.
void InputMapper::ClickGear(int gear) {
    if (GameObject* g = FindControl(std::string(kGearPrefix) + std::to_string(gear))) Click(g);
}

void InputMapper::KeyDown(Key key) {
    // Queued ahead of the switch, so the game sees the key before any click or tap it causes.
    queue_.push_back({.kind = InputEvent::Kind::KeyDown, .key = key});
    switch (key) {
        case Key::Space:
        case Key::Enter:
            Tap();
            break;
        case Key::Num0:
        case Key::N:
            ClickGear(0);
            break;
        case Key::Num1:
        case Key::Num2:
        case Key::Num3:
        case Key::Num4:
        case Key::Num5:
            // Relies on Num0 to Num5 being consecutive in Key: Num3 - Num0 = 3.
            ClickGear(static_cast<int>(key) - static_cast<int>(Key::Num0));
            break;
        case Key::A:
            // The flag flips only when the command reports success, so it does not drift while
            // `autoshift` is unregistered.
            if (command_ && command_({"autoshift", autoshift_ ? "off" : "on"})) autoshift_ = !autoshift_;
            break;
        default:
            break;
    }
}

void InputMapper::KeyUp(Key key) {
    queue_.push_back({.kind = InputEvent::Kind::KeyUp, .key = key});
}

void InputMapper::Pad(PadButton button) {
    if (!gearControl_.alive()) gear_ = 0;  // a new scene starts in neutral
    switch (button) {
        case PadButton::A:
        case PadButton::Start:
            Tap();
            break;
        case PadButton::B:
            KeyDown(Key::Escape);
            KeyUp(Key::Escape);
            break;
        case PadButton::RightShoulder:
            // Since Click updates gear_ at once, two quick presses from gear 2 ask for 3 and then
            // 4. In top gear the same control is clicked again.
            ClickGear(std::min(gear_ + 1, kTopGear));
            break;
        case PadButton::LeftShoulder:
            ClickGear(std::max(gear_ - 1, 0));
            break;
    }
}

bool InputMapper::Typing() {
    return InputField::Focused() != nullptr;
}

// The event carries the field's whole new text, not just the piece added or removed.
void InputMapper::PushTyped() {
    InputField* f = InputField::Focused();
    if (!f) return;
    queue_.push_back(
        {.kind = InputEvent::Kind::Type, .target = Ref<GameObject>(&f->gameObject()), .text = typed_});
}

bool InputMapper::TextInput(const std::string& utf8) {
    InputField* f = InputField::Focused();
    if (!f) return false;
    // Only the first edit of a poll starts from the field, as queued events may not have reached
    // it yet. With "ab" in the field, the pieces "c" and "d" send "abc" and then "abcd".
    if (!composing_) typed_ = f->text();
    composing_ = true;
    typed_ += utf8;
    PushTyped();
    return true;
}

bool InputMapper::Backspace() {
    InputField* f = InputField::Focused();
    if (!f) return false;
    if (!composing_) typed_ = f->text();
    composing_ = true;
    // One character: the last lead byte and the continuation bytes after it.
    std::size_t end = typed_.size();
    while (end > 0 && (static_cast<unsigned char>(typed_[end - 1]) & 0xC0) == 0x80) --end;
    // For "né" (bytes 6E C3 A9) the loop steps over A9, and the resize to 1 drops C3 as well,
    // leaving "n". Empty text stays empty but is still sent.
    typed_.resize(end > 0 ? end - 1 : 0);
    PushTyped();
    return true;
}

void InputMapper::EndTyping() {
    InputField::Blur();
}

// Losing focus queues any Release before the Focus event, and clearing held_ keeps later motion
// from counting as a drag.
void InputMapper::Focus(bool on) {
    if (!on) MouseUp();  // the release happens where the game cannot see it
    queue_.push_back({.kind = InputEvent::Kind::Focus, .on = on});
}

}  // namespace rl
