#pragma once
// The console commands the platform itself answers: `clock +SECONDS`, `scene NAME`, `controls`
// and `layout [WIDTHxHEIGHT]` (the layout check, layout_check.h).

namespace rl {

class Window;

void RegisterPlatformCommands();
// The window `layout` checks at its own size by default (nullptr: none, as headless).
void SetLayoutWindow(Window* window);

}  // namespace rl
