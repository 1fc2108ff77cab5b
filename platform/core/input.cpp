#include "platform/core/input.h"

#include <algorithm>
#include <utility>

#include "platform/core/gameobject.h"

namespace rl {
namespace {
struct State {
    bool down = false, held = false, up = false;
    Vec2 move;
    std::vector<Key> keysDown, keysHeld;
    Ref<GameObject> pressed;
};
State g_input;
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && g_input.down;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && g_input.held;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && g_input.up;
}

float Input::GetAxis(const std::string& axis) {
    if (axis == "Mouse X") return g_input.move.x;
    if (axis == "Mouse Y") return g_input.move.y;
    return 0;
}

bool Input::GetKeyDown(Key key) {
    return std::find(g_input.keysDown.begin(), g_input.keysDown.end(), key) != g_input.keysDown.end();
}
bool Input::GetKey(Key key) {
    return std::find(g_input.keysHeld.begin(), g_input.keysHeld.end(), key) != g_input.keysHeld.end();
}
GameObject* Input::PressedControl() {
    return g_input.pressed.get();
}

void Input::BeginFrame() {
    g_input.down = g_input.up = false;
    g_input.move = {};
    g_input.keysDown.clear();
    g_input.pressed.reset();
}

void Input::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Press:
            g_input.down = g_input.held = true;
            g_input.pressed = e.target;
            break;
        case InputEvent::Kind::Release:
            g_input.held = false;
            g_input.up = true;
            break;
        case InputEvent::Kind::Move:
            g_input.move = g_input.move + e.delta;
            break;
        case InputEvent::Kind::KeyDown:
            g_input.keysDown.push_back(e.key);
            if (!GetKey(e.key)) g_input.keysHeld.push_back(e.key);
            break;
        case InputEvent::Kind::KeyUp:
            std::erase(g_input.keysHeld, e.key);
            break;
        default:
            break;
    }
}

void Input::Reset() {
    g_input = State{};
}

Key KeyFromName(const std::string& name) {
    static const std::pair<const char*, Key> kNames[] = {
        {"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape}, {"0", Key::Num0},
        {"1", Key::Num1},      {"2", Key::Num2},      {"3", Key::Num3},        {"4", Key::Num4},
        {"5", Key::Num5},      {"n", Key::N},         {"c", Key::C},           {"a", Key::A},
        {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},         {"down", Key::Down}};
    for (const auto& [text, key] : kNames)
        if (name == text) return key;
    return Key::None;
}

}  // namespace rl
