#pragma once
// The console commands the platform itself answers: `clock +SECONDS`, `scene NAME`, `controls`,
// `layoutcheck [WIDTHxHEIGHT]` (the layout check, layout_check.h) and, in the window,
// `fullscreen on|off|toggle`.

namespace rl {

class Window;

void RegisterPlatformCommands();
// The window `layoutcheck` checks at its own size by default and `fullscreen` switches (nullptr:
// none, as headless).
void SetLayoutWindow(Window* window);

}  // namespace rl
