#pragma once
// The player's age as the profile holds it ("UserAge", 22 when absent): the networks treat a player
// of 13 or less as a child. The facade's GetAge reads the same.
#include "platform/store/store.h"

namespace rl {

inline int StoredUserAge() {
    return PlayerPrefs::GetInt("UserAge", 22);
}

}  // namespace rl
