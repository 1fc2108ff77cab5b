#pragma once
// The page's files, built into the binary from tools/console/page/.
#include <string_view>

namespace rl::console {

struct PageAsset {
    std::string_view name;
    std::string_view type;
    std::string_view bytes;
};

const PageAsset* FindPageAsset(std::string_view name);

}  // namespace rl::console
