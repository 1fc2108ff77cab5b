#pragma once
// The game's page in the platform's store: the store app's link and the store's web address, both
// by the game's package identifier (deployment settings).
#include <string>

namespace rl {

std::string StoreAppLink();
std::string StoreWebLink();

}  // namespace rl
