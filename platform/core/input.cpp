/*
 * Keeps the input state that components poll, one copy per run context. Apply folds events into it
 * one at a time and the getters only read it. Presses, releases, movement and wheel notches last
 * until BeginFrame clears them, so BeginFrame has to come before a frame's events; held buttons
 * and keys carry over.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/gameobject.h"

namespace rl {
namespace {
struct State {
    bool down = false, held = false, up = false;
    Vec2 move;
    float wheel = 0;
    Input::KeyTaker taker;
    std::vector<Key> keysDown, keysHeld;
    Ref<GameObject> pressed;
};
State& S() {
    return Context::Current().Service<State>();
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().down;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && S().held;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && S().up;
}

float Input::GetAxis(const std::string& axis) {
    if (axis == "Mouse X") return S().move.x;
    if (axis == "Mouse Y") return S().move.y;
    if (axis == "Mouse ScrollWheel") return S().wheel;
    return 0;
}

bool Input::GetKeyDown(Key key) {
    const auto& keys = S().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
bool Input::GetKey(Key key) {
    const auto& keys = S().keysHeld;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
GameObject* Input::PressedControl() {
    return S().pressed.get();
}

// Leaves held, keysHeld and the taker alone: a button or key stays held until its own release
// event arrives.
void Input::BeginFrame() {
    State& s = S();
    s.down = s.up = false;
    s.move = {};
    s.wheel = 0;
    s.keysDown.clear();
    s.pressed.reset();
}

// Movement and wheel notches add up over a frame. A press and release in the same frame leave down
// and up both true but held false.
void Input::Apply(const InputEvent& e) {
    State& s = S();
    switch (e.kind) {
        case InputEvent::Kind::Press:
            s.down = s.held = true;
            s.pressed = e.target;
            break;
        case InputEvent::Kind::Release:
            s.held = false;
            s.up = true;
            break;
        case InputEvent::Kind::Move:
            s.move = s.move + e.delta;
            break;
        case InputEvent::Kind::Wheel:
            s.wheel += e.delta.y;
            break;
        case InputEvent::Kind::KeyDown:
            if (s.taker) {
                auto taker = s.taker;  // a copy: it may replace itself
                if (taker(e.key)) break;
            }
            s.keysDown.push_back(e.key);
            // A repeated KeyDown counts as down again but is listed as held once.
            if (!GetKey(e.key)) s.keysHeld.push_back(e.key);
            break;
        case InputEvent::Kind::KeyUp:
            std::erase(s.keysHeld, e.key);
            break;
        default:
            break;
    }
}

void Input::SetKeyTaker(KeyTaker taker) {
    S().taker = std::move(taker);
}

// Drops the key taker too, along with everything held.
void Input::Reset() {
    S() = State{};
}

}  // namespace rl
