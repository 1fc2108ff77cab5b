/*
 * Registers the content first, then starts the app with its boot function and first scene.
 */
#include "content/Boot.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    redline::RegisterContent();
    return rl::RunApp(argc, argv, {.boot = redline::Boot, .firstScene = redline::FirstScene()});
}
