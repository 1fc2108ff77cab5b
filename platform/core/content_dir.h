#pragma once
// Where the game's data files live. A build run from its tree reads the source tree's content/
// folder; an installed game reads the copy installed beside it.
#include <filesystem>
#include <optional>
#include <string>

namespace rl {

// The first of: $REDLINE_CONTENT_DIR when set; content/ next to the executable; the install
// prefix's share/redline/ (the executable being in PREFIX/bin); the source tree's content/ folder
// of this build. A candidate counts only when it holds the deployment file.
std::filesystem::path ContentDir();

// Why the data files cannot come from where $REDLINE_CONTENT_DIR points (a folder that is missing
// or lacks the deployment file), or nullopt when the variable is unset or fine.
std::optional<std::string> ContentDirError();

// The choice ContentDir() makes from its inputs: the variable, the executable, the built-in folder.
std::filesystem::path ContentDirFrom(const char* env, const std::filesystem::path& exe,
                                     const std::filesystem::path& built);

}  // namespace rl
