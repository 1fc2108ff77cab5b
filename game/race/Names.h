#pragma once
// The pool of display names for the AI cars. A name taken for a car leaves the pool, so no two
// cars of a race share one.
#include <string>
#include <vector>

namespace redline {

class Names {
public:
    static constexpr std::size_t kMaxLength = 10;

    std::vector<std::string> playerNames;

    // The 39 names a pool starts with: short first names and nicknames.
    static const std::vector<std::string>& Defaults();
    // Puts the default names back.
    void Refill() { playerNames = Defaults(); }
};

}  // namespace redline
