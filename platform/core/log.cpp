#include "platform/core/log.h"

#include <cstdio>
#include <string>

#include "platform/core/context.h"
#include "platform/core/trace.h"

namespace rl {
namespace {
struct LogState {
    bool echo = true;
};

bool& Echo() {
    return Context::Current().Service<LogState>().echo;
}

void Write(const char* level, std::string_view msg) {
    if (Echo()) std::fprintf(stderr, "%s%.*s\n", level, static_cast<int>(msg.size()), msg.data());
    Trace::Emit("log", {{"msg", std::string(msg)}});
}
}  // namespace

void Debug::Log(std::string_view msg) {
    Write("", msg);
}
void Debug::LogWarning(std::string_view msg) {
    Write("warning: ", msg);
}
void Debug::LogError(std::string_view msg) {
    Write("error: ", msg);
}
void Debug::SetEcho(bool echo) {
    Echo() = echo;
}

std::string EscapeControls(std::string_view text, std::size_t max) {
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

}  // namespace rl
