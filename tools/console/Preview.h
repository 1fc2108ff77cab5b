#pragma once
// The promotion preview: every game record of a configuration with the pictures the game would
// fetch for it, by the promotion components' own file-name rules, each looked up in the console's
// picture folder: missing, unreadable, or beyond what the game takes (8 MiB, 4096 pixels a side).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string_view>

namespace rl::console {

// `playMod` is the big ad's set-up value that its picture's name holds.
nlohmann::ordered_json Preview(std::string_view text, const std::filesystem::path& images,
                               std::string_view playMod);

}  // namespace rl::console
