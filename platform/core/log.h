#pragma once
// The debug log: plain text lines, written to stderr and traced as `log` {msg}.
#include <cstddef>
#include <cstdio>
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
inline std::string EscapeControls(std::string_view text, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < max; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A name or value from outside (an event name, a message's sender...) as a log line shows it: its
// first 80 bytes, control bytes escaped, "..." after one that was cut; `quoted`, in double quotes.
inline std::string LogValue(std::string_view text, bool quoted = false) {
    constexpr std::size_t kMax = 80;
    const std::string quote = quoted ? "\"" : "";
    return quote + EscapeControls(text, kMax) + quote + (text.size() > kMax ? "..." : "");
}

}  // namespace rl
