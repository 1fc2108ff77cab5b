/*
 * Keeps one process-wide list of open SDL pads, which the window's calls fill and empty, and
 * rumbles them all together.
 */
#include "platform/haptics/haptics.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace rl {
namespace {
std::vector<SDL_GameController*> g_pads;  // open while a window is
}  // namespace

void Haptics::Rumble(int milliseconds, float strength) {
    if (milliseconds <= 0) return;
    // The clamp keeps the product within Uint16; 0.6 gives 39321, sent to both motors.
    auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    for (SDL_GameController* p : g_pads)
        SDL_GameControllerRumble(p, level, level, static_cast<Uint32>(milliseconds));
}

void Haptics::PadAdded(int deviceIndex) {
    // A pad that fails to open is skipped, keeping nulls out of the list.
    if (SDL_GameController* p = SDL_GameControllerOpen(deviceIndex)) g_pads.push_back(p);
}

void Haptics::PadRemoved(int instanceId) {
    std::erase_if(g_pads, [&](SDL_GameController* p) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != instanceId) return false;
        SDL_GameControllerClose(p);
        return true;
    });
}

void Haptics::CloseAllPads() {
    for (SDL_GameController* p : g_pads) SDL_GameControllerClose(p);
    // Without this a later Rumble would use closed handles.
    g_pads.clear();
}

}  // namespace rl
