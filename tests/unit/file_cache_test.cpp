/*
 * Writes files through the cache into a folder under the test directory and checks what can be
 * read back, by the same cache and by a new one. The tests flush before they look at the disk. The
 * failure test also listens to the trace to count the logged messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/store/file_cache.h"

namespace fs = std::filesystem;
using rl::FileCache;

namespace {

// Removes what an earlier run left and returns the path without creating it, so the cache starts
// with no folder.
fs::path Fresh(const std::string& name) {
    fs::path dir = fs::path(testing::TempDir()) / ("file-cache-" + name);
    fs::remove_all(dir);
    return dir;
}

TEST(FileCache, WritesAreReadBackReplacedAndNeverTorn) {
    const fs::path dir = Fresh("roundtrip");
    {
        FileCache cache(dir);
        EXPECT_FALSE(cache.Read("a.bin")) << "nothing before the first write";
        // The length is given because a plain literal would end at the zero byte.
        cache.Write("a.bin", std::string("one\0two", 7));
        cache.Write("a.bin", "three");
        cache.Write("b.bin", std::string(300000, 'x'));
        cache.Flush();
        EXPECT_EQ(cache.Read("a.bin"), "three");
        EXPECT_EQ(cache.Read("b.bin")->size(), 300000u);
    }
    // The cache is already destroyed here, so a leftover temporary file would be a write that was
    // never completed.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    FileCache again(dir);
    EXPECT_EQ(again.Read("a.bin"), "three") << "kept for the next run";
}

TEST(FileCache, NamesThatLeaveTheFolderAreRefused) {
    const fs::path dir = Fresh("names");
    // One level deeper, so that "../escape" would land in the test's own folder, where the last
    // check looks for it.
    FileCache cache(dir / "inner");
    for (const char* bad : {"../escape", "a/b", "", ".hidden", "sp ace"}) {
        cache.Write(bad, "x");
        EXPECT_FALSE(cache.Read(bad)) << bad;
    }
    cache.Flush();
    EXPECT_FALSE(fs::exists(dir / "escape"));
}

TEST(FileCache, AWriteThatFailsIsLoggedOnTheCallersThreadAndLosesNothing) {
    const fs::path dir = Fresh("blocked");
    fs::create_directories(dir.parent_path());
    { std::ofstream(dir) << "a file where the folder should be"; }
    std::vector<std::string> logged;
    const int id = rl::Trace::Subscribe([&](const rl::TraceEvent& e) {
        if (e.ev == "log") logged.push_back(rl::TraceValueText(*e.Find("msg")));
    });
    rl::Debug::SetEcho(false);
    {
        FileCache cache(dir);
        cache.Write("a.bin", "bytes");
        cache.Flush();
        EXPECT_FALSE(cache.Read("a.bin"));
    }
    // The listener refers to a local vector, so it is removed before that goes away.
    rl::Trace::Unsubscribe(id);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("cache: cannot write"), std::string::npos) << logged[0];
    fs::remove(dir);
}

}  // namespace
