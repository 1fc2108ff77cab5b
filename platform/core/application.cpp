/*
 * Keeps the quit request as a flag in the current run context, so a request made in one context
 * leaves others untouched.
 */
#include "platform/core/application.h"

#include "platform/core/context.h"

namespace rl {

namespace {
struct QuitState {
    bool requested = false;
};
bool& Requested() {
    return Context::Current().Service<QuitState>().requested;
}
}  // namespace

void Application::Quit() {
    Requested() = true;
}

bool Application::QuitRequested() {
    return Requested();
}

void Application::ResetQuit() {
    Requested() = false;
}

}  // namespace rl
