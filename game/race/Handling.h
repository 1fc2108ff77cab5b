#pragma once
// The race's handling, the player's choice:
//  - "classic": a gear's top speed is also its torque (the race as it always was);
//  - "pro": an engine with a power band, where the shift point decides the race (ProEngine.h).
// In force is the choice made during the run (the settings page's HANDLING row, `call handling`),
// else `--handling` for the run, else the profile's "Handling" ("classic" or "pro"), else Classic.
#include <optional>
#include <string_view>

namespace redline {

enum class Handling { Classic, Pro };

namespace handling {

const char* Name(Handling h);  // "classic", "pro"
// "classic" or "pro", in any case; nullopt for anything else.
std::optional<Handling> Parse(std::string_view text);
// The handling in force (see above). A stored value that is neither reads as Classic.
Handling Current();
// The player's choice: kept in the profile under "Handling" and in force from the next race;
// traced as `handling` {name} when it changes the handling in force.
void Choose(Handling h);
// `--handling classic|pro` and `call handling classic|pro`.
void Register();

}  // namespace handling
}  // namespace redline
