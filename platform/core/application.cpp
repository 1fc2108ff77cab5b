#include "platform/core/application.h"

namespace rl {

namespace {
bool quitRequested = false;
}

void Application::Quit() {
    quitRequested = true;
}

bool Application::QuitRequested() {
    return quitRequested;
}

void Application::ResetQuit() {
    quitRequested = false;
}

}  // namespace rl
