#pragma once
// The console commands the platform itself answers: `clock +SECONDS`, `scene NAME` and
// `controls`.

namespace rl {

void RegisterPlatformCommands();

}  // namespace rl
