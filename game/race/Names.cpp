/*
 * Supplies the default name list, built once on the first call and shared by reference; a pool
 * refills by copying it, so taking names out leaves the defaults whole.
 */
#include "game/race/Names.h"

namespace redline {

const std::vector<std::string>& Names::Defaults() {
    static const std::vector<std::string> names{
        "Ace",  "Blaze", "Bolt",  "Max",   "Nina",  "Leo",   "Zoe",  "Rex",  "Mia",   "Sam",
        "Jax",  "Ivy",   "Kai",   "Luna",  "Finn",  "Ruby",  "Axel", "Nova", "Dash",  "Cleo",
        "Duke", "Skye",  "Viper", "Rocco", "Tess",  "Ozzy",  "Lola", "Hank", "Piper", "Turbo",
        "Gus",  "Maya",  "Nitro", "Bea",   "Rusty", "Sasha", "Knox", "Ella", "Diesel"};
    return names;
}

}  // namespace redline
