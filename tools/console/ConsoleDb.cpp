/*
 * Wraps one SQLite connection and its prepared statements; a failure to open, run, prepare or step
 * is thrown as DbError. ConsoleDb opens, configures and checks the file in its constructor; a
 * Statement is prepared on a connection, bound, then stepped until Step returns false. The
 * connection is opened without SQLite's own mutex, so sharing it between threads rests on the lock
 * in With.
 */
#include "tools/console/ConsoleDb.h"

namespace rl::console {

ConsoleDb::ConsoleDb(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and must be closed,
        // so the text is copied first.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        // WAL: readers never wait for the writer, and a kill mid-write leaves the last commit whole.
        // FULL: a published version is on the disk before the maker is told its number.
        Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        Statement check(db_, "PRAGMA quick_check");
        if (!check.Step() || check.Text(0) != "ok") throw DbError("the database is damaged");
    } catch (const DbError& e) {
        // The destructor does not run when a constructor throws, so the handle is closed here;
        // check is already finalised by then.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(file.string() + ": " + e.what());
    }
}

ConsoleDb::~ConsoleDb() {
    sqlite3_close(db_);
}

void ConsoleDb::Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError(why);
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) throw DbError(sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(st_);
}

Statement& Statement::Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go before Step.
    sqlite3_bind_text(st_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int i, long long n) {
    sqlite3_bind_int64(st_, i, n);
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(sqlite3_errmsg(db_));
}

long long Statement::Int(int col) const {
    return sqlite3_column_int64(st_, col);
}

std::string Statement::Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
}

}  // namespace rl::console
