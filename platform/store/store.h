#pragma once
// The persistent key-value store: 32-bit integers and strings under case-sensitive keys,
// kept in one SQLite file. Reads come from memory; writes are visible at once and are
// committed in one transaction per frame (the engine calls Commit at the end of a frame).
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl {

// The store cannot be written (read-only folder, disk full, I/O error). The runner
// reports it and exits with code 3.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    using Value = std::variant<std::int32_t, std::string>;

    // Opens (or creates) the store file. A file that is not a readable store is renamed
    // aside with a time-stamped suffix, a log line says so, and a fresh store starts.
    // Throws StoreError when the store cannot be created or written.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file);
    // A store that lives in memory only (tests, benchmarks).
    static std::unique_ptr<Store> InMemory();
    ~Store();

    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, std::int32_t value);         // traced as `store` {key, int}
    void SetString(std::string_view key, std::string_view value);  // traced as `store` {key, str}

    // The outbox: lines a service keeps until it has handed them on (the analytics events waiting
    // to be sent), in the same file and committed with the frame's writes, so a line is kept exactly
    // when the frame that made it is. Ids grow with every line and are never reused.
    struct OutboxLine {
        std::int64_t id = 0;
        std::string body;
    };
    std::int64_t OutboxAppend(std::string body);
    // Removes the lines with ids from `first` to `last` (both included); lines already gone are
    // skipped.
    void OutboxRemove(std::int64_t first, std::int64_t last);
    // The lines in id order (the oldest first).
    const std::deque<OutboxLine>& Outbox() const;

    // Writes the pending writes in one transaction. Throws StoreError on failure.
    void Commit();
    bool HasPending() const;

    // Every entry, in key order.
    std::vector<std::pair<std::string, Value>> All() const;
    // Every entry as one JSON object in key order (integers as numbers, texts as strings; bytes
    // that are not UTF-8 become U+FFFD). Linear in the size of the store.
    std::string ToJson() const;
    const std::filesystem::path& Path() const;

    // The store the game reads and writes (set by the runner; tests set their own).
    static Store* Current();
    static void SetCurrent(Store* store);

    struct Impl;

private:
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What the game calls: the current store, through static accessors.
class PlayerPrefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetString(std::string_view key, std::string_view value);
    static void Save();  // commits now
};

}  // namespace rl
