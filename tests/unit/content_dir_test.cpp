#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/content_dir.h"

namespace fs = std::filesystem;

// The data folder a build or an installed game reads, from the variable, the binary's place and
// the built-in source folder.
TEST(ContentDir, ChoosesTheFirstFolderThatHoldsTheGamesData) {
    const fs::path root = fs::temp_directory_path() / ("redline-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path built = root / "src/content";
    const fs::path exe = root / "prefix/bin/redline";
    fs::create_directories(exe.parent_path());

    // Nothing installed beside the binary: the source tree's folder.
    EXPECT_EQ(rl::ContentDirFrom(nullptr, exe, built), built);
    EXPECT_EQ(rl::ContentDirFrom("", exe, built), built);
    EXPECT_EQ(rl::ContentDirFrom(nullptr, fs::path(), built), built);

    // An installed prefix: PREFIX/share/redline, but only once it holds the deployment file.
    fs::create_directories(root / "prefix/share/redline");
    EXPECT_EQ(rl::ContentDirFrom(nullptr, exe, built), built);
    std::ofstream(root / "prefix/share/redline/deploy.json") << "{}";
    EXPECT_EQ(rl::ContentDirFrom(nullptr, exe, built), root / "prefix/share/redline");

    // A folder carried beside the binary wins over the prefix; the variable wins over both.
    fs::create_directories(root / "prefix/bin/content");
    std::ofstream(root / "prefix/bin/content/deploy.json") << "{}";
    EXPECT_EQ(rl::ContentDirFrom(nullptr, exe, built), root / "prefix/bin/content");
    EXPECT_EQ(rl::ContentDirFrom("/elsewhere", exe, built), fs::path("/elsewhere"));
    fs::remove_all(root);
}
