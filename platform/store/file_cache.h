#pragma once
// Files of derived data kept between runs, such as the graphics driver's compiled shaders: a
// cache, so losing it costs only the time to make the data again. Reads are direct. Writes go to a
// background thread, so no frame waits for the disk; each is written to a temporary file and
// renamed into place, so a crash leaves the old file or the new one, never a torn one.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rl {

class FileCache {
public:
    // Files live in `dir`, created on the first write.
    explicit FileCache(std::filesystem::path dir);
    ~FileCache();  // finishes the writes still pending
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // The bytes stored under `name` (letters, digits, '-', '_' and '.'), nullopt when there are none
    // or the name is not one of those.
    std::optional<std::string> Read(const std::string& name) const;
    // Stores the bytes under `name`, replacing what was there. A write that fails leaves the cache
    // as it was and is logged (on the caller's thread) by the next Write, Flush or the destructor.
    void Write(std::string name, std::string bytes);
    // Waits until every write asked for so far is on disk (or has failed).
    void Flush();

    const std::filesystem::path& dir() const { return dir_; }

private:
    void Run();
    void ReportFailures();

    std::filesystem::path dir_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::pair<std::string, std::string>> pending_;
    std::vector<std::string> failures_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};

}  // namespace rl
