#pragma once
// Scripts that drive a run like a player: one command a line, `#` starts a comment.
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// One line of a script as a verb's parser sees it.
struct ScriptLine {
    std::string_view text;           // as written, without the line end
    std::vector<std::string> all;    // every word, a trailing comment's too
    std::vector<std::string> words;  // the words before a trailing comment
    // The text after the first n words, as written: a trailing `#` is kept.
    std::string Rest(int n) const;
};

// A script verb: its name (the line's first word), what follows it (for messages) and its parser,
// which fills the command or says what is wrong with the line. A new verb is one row of the table.
struct ScriptVerb {
    std::string_view name;
    std::string_view arguments;
    std::optional<std::string> (*parse)(const ScriptLine& line, ScriptCommand& command);
};
std::span<const ScriptVerb> ScriptVerbs();

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<std::string> error;  // "line N: ..." for the first bad line
};

ParsedScript ParseScript(const std::string& text);

}  // namespace rl
