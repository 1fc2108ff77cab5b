#pragma once
// The debug log: plain text lines, written to stderr and traced as `log` {msg}.
#include <cstddef>
#include <string>
#include <string_view>

namespace rl {

class Debug {
public:
    static void Log(std::string_view msg);
    static void LogWarning(std::string_view msg);
    static void LogError(std::string_view msg);
    // Headless runs and tests keep stderr quiet; the trace still sees every line.
    static void SetEcho(bool echo);
};

// Outside text as a log line may show it: its first `max` bytes with control bytes spelled out as
// \xNN (a newline or escape sequence in a key, a link or a script cannot forge or garble lines).
std::string EscapeControls(std::string_view text, std::size_t max);

}  // namespace rl
