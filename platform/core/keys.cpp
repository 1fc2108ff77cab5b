/*
 * Turns script key names into Key values by scanning a small fixed table; the match is exact and
 * case-sensitive, so "f4" gives Key::F4 while "F4" gives Key::None, as does an empty name.
 */
#include "platform/core/keys.h"

#include <utility>

namespace rl {

Key KeyFromName(const std::string& name) {
    static const std::pair<const char*, Key> kNames[] = {
        {"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape}, {"0", Key::Num0},
        {"1", Key::Num1},      {"2", Key::Num2},      {"3", Key::Num3},        {"4", Key::Num4},
        {"5", Key::Num5},      {"n", Key::N},         {"c", Key::C},           {"a", Key::A},
        {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},         {"down", Key::Down},
        {"f4", Key::F4}};
    for (const auto& [text, key] : kNames)
        if (name == text) return key;
    return Key::None;
}

}  // namespace rl
