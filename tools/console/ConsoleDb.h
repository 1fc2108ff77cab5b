#pragma once
// The console's database: one SQLite file, DIR/console.db, in WAL mode, shared by every part of the
// console. Each part keeps its own tables and makes them when it opens (CREATE TABLE IF NOT EXISTS),
// so a new part brings its tables without touching the others'. One connection, used under a lock:
// the console's writes are a maker's clicks, not a player's traffic.
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace rl::console {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConsoleDb {
public:
    // Opens (or creates) the file; throws DbError when it cannot be opened or is not a database.
    explicit ConsoleDb(const std::filesystem::path& file);
    ~ConsoleDb();
    ConsoleDb(const ConsoleDb&) = delete;
    ConsoleDb& operator=(const ConsoleDb&) = delete;

    // Runs `fn` with the connection, under the lock.
    template <class F>
    auto With(F&& fn) {
        std::lock_guard<std::mutex> g(lock_);
        return fn(db_);
    }
    // Runs statements without results; throws DbError.
    static void Exec(sqlite3* db, const std::string& sql);

private:
    sqlite3* db_ = nullptr;
    std::mutex lock_;
};

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& text);
    Statement& Bind(int i, long long n);
    // True while there is a row; throws DbError on failure.
    bool Step();
    long long Int(int col) const;
    std::string Text(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace rl::console
