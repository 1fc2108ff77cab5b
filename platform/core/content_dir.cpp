/*
 * Picks the folder the game's data is read from. ContentDir gathers the environment variable, the
 * executable's path and the built-in path, and ContentDirFrom chooses among them. ContentDirError
 * separately explains why a folder named by the variable cannot be used.
 */
#include "platform/core/content_dir.h"

#include <cstdlib>
#include <system_error>

#ifndef REDLINE_SOURCE_CONTENT_DIR
#define REDLINE_SOURCE_CONTENT_DIR "content"
#endif

namespace rl {

namespace fs = std::filesystem;

namespace {

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    // With the error_code overload a missing path gives false instead of throwing.
    return fs::is_regular_file(dir / "deploy.json", ec);
}

}  // namespace

fs::path ContentDirFrom(const char* env, const fs::path& exe, const fs::path& built) {
    // A non-empty variable wins without a look into the folder; ContentDirError makes that check.
    if (env && *env) return env;
    if (!exe.empty()) {
        const fs::path bin = exe.parent_path();
        // For /usr/bin/game this tries /usr/bin/content, then /usr/share/redline.
        for (const fs::path& dir : {bin / "content", bin.parent_path() / "share" / "redline"})
            if (HoldsContent(dir)) return dir;
    }
    return built;
}

std::optional<std::string> ContentDirError() {
    const char* env = std::getenv("REDLINE_CONTENT_DIR");
    if (!env || !*env) return std::nullopt;
    std::error_code ec;
    const fs::path dir = env;
    if (!fs::is_directory(dir, ec))
        return "REDLINE_CONTENT_DIR is \"" + dir.string() + "\", which is not a folder" +
               (ec ? " (" + ec.message() + ")" : std::string());
    if (!HoldsContent(dir))
        return "REDLINE_CONTENT_DIR is \"" + dir.string() +
               "\", a folder without the game's data (no deploy.json)";
    return std::nullopt;
}

fs::path ContentDir() {
    // Chosen once per process, so later changes to the variable have no effect here.
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ContentDirFrom(std::getenv("REDLINE_CONTENT_DIR"), ec ? fs::path() : exe,
                              REDLINE_SOURCE_CONTENT_DIR);
    }();
    return dir;
}

}  // namespace rl
