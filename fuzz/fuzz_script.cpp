// libFuzzer target for the script parser: any text given to --script must either parse into
// commands that the runner can carry out as they are, or be refused with the line it failed on, with
// no crash, leak or undefined behaviour.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/app/script.h"
#include "platform/core/keys.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

bool IsWord(const std::string& s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// The lines as the parser counts them: a last line without a newline counts too.
int LineCount(const std::string& text) {
    const auto n = std::count(text.begin(), text.end(), '\n');
    return static_cast<int>(n) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void CheckCommand(const rl::ScriptCommand& c) {
    using K = rl::ScriptCommand::Kind;
    switch (c.kind) {
        case K::Wait:
            Require(std::isfinite(c.number) && c.number >= 0);
            break;
        case K::Frames:
            Require(c.count >= 0);
            break;
        case K::Key:
            Require(rl::KeyFromName(c.name) != rl::Key::None);
            break;
        case K::Tap:
        case K::Drag:
        case K::Type:
        case K::StoreStr:
            Require(IsWord(c.name));
            Require(std::isfinite(c.number));
            break;
        case K::StoreInt:
            Require(IsWord(c.name) && c.count >= INT_MIN && c.count <= INT_MAX);
            break;
        case K::Call:
            Require(!c.words.empty() && std::all_of(c.words.begin(), c.words.end(), IsWord));
            break;
        case K::WaitFor:
            Require(IsWord(c.name) && std::isfinite(c.number) && c.number > 0);
            for (const auto& [key, value] : c.fields)
                Require(IsWord(key) && key.find('=') == std::string::npos);
            break;
        case K::TapNothing:
        case K::Focus:
        case K::Quit:
            break;
        default:
            std::abort();  // a kind the runner has no case for
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rl::ParsedScript parsed = rl::ParseScript(text);
    const int lines = LineCount(text);
    if (parsed.error) {
        // A refused script runs nothing and names a line of its own.
        Require(parsed.commands.empty());
        const std::string& e = *parsed.error;
        Require(e.rfind("line ", 0) == 0);
        const int line = std::atoi(e.c_str() + 5);
        Require(line >= 1 && line <= lines);
    } else {
        Require(static_cast<int>(parsed.commands.size()) <= lines);
        int previous = 0;
        for (const auto& c : parsed.commands) {
            Require(c.line > previous && c.line <= lines);
            previous = c.line;
            CheckCommand(c);
        }
    }
    // The same text parses the same way again.
    const rl::ParsedScript again = rl::ParseScript(text);
    Require(again.error == parsed.error && again.commands.size() == parsed.commands.size());
    return 0;
}
