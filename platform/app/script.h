#pragma once
// Scripts that drive a run like a player: one command a line, `#` starts a comment.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rl {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        TapNothing,
        Drag,
        Type,
        Focus,
        Key,
        StoreInt,
        StoreStr,
        Call,
        WaitFor,
        Quit
    };
    Kind kind;
    int line = 0;
    std::string name;                                         // control, key or event name
    std::string text;                                         // typed text, stored string
    double number = 0;                                        // seconds, drag distance, wait-for time limit
    long long count = 0;                                      // frames, stored integer
    bool on = false;                                          // focus
    std::vector<std::string> words;                           // call
    std::vector<std::pair<std::string, std::string>> fields;  // wait-for
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<std::string> error;  // "line N: ..." for the first bad line
};

ParsedScript ParseScript(const std::string& text);

}  // namespace rl
