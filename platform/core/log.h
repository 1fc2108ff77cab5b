#pragma once
// The debug log: plain text lines, written to stderr and traced as `log` {msg}.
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

}  // namespace rl
