#pragma once
// The keys that components poll, and their names in scripts. Kept apart from the input state so that
// the script parser needs nothing of the engine.
#include <string>

namespace rl {

enum class Key {
    None,
    Space,
    Enter,
    Escape,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    N,
    C,
    A,
    Left,
    Right,
    Up,
    Down,
    F4
};

// A key by its script name ("space", "enter", "escape", "0".."5", "n", "c", "a", "left", ..., "f4");
// Key::None for any other name.
Key KeyFromName(const std::string& name);

}  // namespace rl
