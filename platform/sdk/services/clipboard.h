#pragma once
// The desktop's clipboard. Text put on it is traced as `clipboard` {text, ok}; on a desktop (a
// window is open) it goes to SDL's clipboard, ok when the desktop took it; headless it is kept for
// the run (ok), where Text() reads it back.
#include <string>

namespace rl::sdk {

class Clipboard {
public:
    // Puts the text on the clipboard; false when the desktop would not take it.
    static bool Set(const std::string& text);
    // What the run last put on it (headless), or the desktop's clipboard's text.
    static std::string Text();
};

}  // namespace rl::sdk
