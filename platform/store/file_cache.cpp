/*
 * Reads cache files directly and writes them on one background thread. Write queues a job and
 * starts the thread on first use; Run takes jobs in order and does the disk work without holding
 * the mutex. That mutex guards the queue, the flags and the list of failed files, which the
 * calling thread later logs.
 */
#include "platform/store/file_cache.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Without a slash or a leading dot, a name cannot lead out of the folder. The cast matters because
// isalnum is undefined for negative char values.
bool SafeName(const std::string& name) {
    return !name.empty() && name.size() <= 200 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

}  // namespace

FileCache::FileCache(fs::path dir) : dir_(std::move(dir)) {}

FileCache::~FileCache() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between its
        // test and its wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    ReportFailures();
}

// Queued writes are not consulted, so a Read right after a Write may still return the old bytes
// until Flush.
std::optional<std::string> FileCache::Read(const std::string& name) const {
    if (!SafeName(name)) return std::nullopt;
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void FileCache::ReportFailures() {
    std::vector<std::string> failed;
    {
        std::lock_guard lock(mutex_);
        failed.swap(failures_);
    }
    for (const std::string& f : failed) Debug::LogWarning("cache: cannot write " + f);
}

void FileCache::Write(std::string name, std::string bytes) {
    ReportFailures();
    if (!SafeName(name)) {
        Debug::LogWarning("cache: not a file name: \"" + name + "\"");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_.emplace_back(std::move(name), std::move(bytes));
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void FileCache::Flush() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the last job leaves it before its file is written, and
        // busy_ covers that time.
        done_.wait(lock, [this] { return pending_.empty() && !busy_; });
    }
    ReportFailures();
}

void FileCache::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        // The stop flag alone does not end the loop, so jobs still queued at destruction are
        // written first.
        if (pending_.empty()) return;  // stopping, nothing left
        auto [name, bytes] = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        lock.unlock();

        std::error_code ec;
        fs::create_directories(dir_, ec);
        const fs::path file = dir_ / name, temp = dir_ / (name + ".tmp");
        bool ok = false;
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffer, so the state is read afterwards to include errors from
            // that last write.
            out.close();
            ok = static_cast<bool>(out);
        }
        if (ok) fs::rename(temp, file, ec);
        if (!ok || ec) fs::remove(temp, ec);

        lock.lock();
        if (!ok || ec) failures_.push_back(file.string());
        busy_ = false;
        if (pending_.empty()) done_.notify_all();
    }
}

}  // namespace rl
