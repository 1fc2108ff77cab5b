/*
 * Sends each message to the trace as it stands and, while the context's echo flag is on, to stderr
 * with its level prefix.
 */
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
    // The length is passed along because a string_view need not end in a null byte.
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

}  // namespace rl
