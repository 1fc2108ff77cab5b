#include "platform/store/store.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// The file holds one table; a value keeps its kind through SQLite's own typing (a column without
// a declared type stores integers as integers and text as text).
constexpr const char* kSchema = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The outbox lives beside the entries; a file from before it gets the table at its first open.
constexpr const char* kOutboxSchema =
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY, body TEXT NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO entries(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Thrown while opening when the file turns out not to be a store; Open moves it aside.
struct NotAStore {
    std::string why;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::string Describe(const fs::path& file) {
    return file.empty() ? "(in memory)" : "'" + file.string() + "'";
}

// The error text of the last call, with the OS's reason when SQLite has one. SQLite keeps no reason
// for a write the disk had no room for, or one past the process's file-size limit: those are
// named from its error code and the limit.
std::string Reason(sqlite3* db) {
    std::string why = sqlite3_errmsg(db);
    int err = sqlite3_system_errno(db);
    const int code = sqlite3_extended_errcode(db);
    if (err == 0 && (code & 0xff) == SQLITE_FULL) err = ENOSPC;
    rlimit fsize{};
    if (err == 0 && (code & 0xff) == SQLITE_IOERR && getrlimit(RLIMIT_FSIZE, &fsize) == 0 &&
        fsize.rlim_cur != RLIM_INFINITY)
        return why + " (" + std::strerror(EFBIG) + ": the file-size limit is " +
               std::to_string(fsize.rlim_cur) + " bytes)";
    if (err) why += std::string(" (") + std::strerror(err) + ")";
    return why;
}

// quick_check reports one problem per line; the log keeps one line per event.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool IsCorruption(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// A failed call while opening: a damaged file is not a store; anything else (no permission,
// disk full, I/O error) means the store cannot be used here.
[[noreturn]] void FailOpen(sqlite3* db, int rc, const fs::path& file) {
    if (IsCorruption(rc)) throw NotAStore{Reason(db)};
    throw StoreError("cannot open store " + Describe(file) + ": " + Reason(db));
}

void Exec(sqlite3* db, const char* sql, const fs::path& file) {
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) FailOpen(db, rc, file);
}

Stmt Prepare(sqlite3* db, const char* sql, const fs::path& file) {
    sqlite3_stmt* s = nullptr;
    if (int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); rc != SQLITE_OK) {
        // A statement of our own schema that does not compile means the file has another schema.
        if ((rc & 0xff) == SQLITE_ERROR) throw NotAStore{"not the store's schema: " + Reason(db)};
        FailOpen(db, rc, file);
    }
    return Stmt(s);
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// A key as a log line shows it: quoted, at most 80 bytes, control bytes escaped.
std::string QuoteForLog(std::string_view text) {
    constexpr std::size_t kMax = 80;
    std::string out = "'";
    out += EscapeControls(text, kMax);
    out += text.size() > kMax ? "'..." : "'";
    return out;
}

// <file>.corrupt-YYYYMMDD-HHMMSS, with -1, -2, ... when a file of that name (or its -wal or -shm) exists.
fs::path AsideName(const fs::path& file) {
    DateTime now = DateTime::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    std::string base = file.string() + stamp;
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(name, ec) && !fs::exists(name + "-wal", ec) && !fs::exists(name + "-shm", ec))
            return name;
    }
}

// Keeps the damaged file and its WAL together under the new name, so it can still be examined.
fs::path MoveAside(const fs::path& file) {
    fs::path aside = AsideName(file);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = file.string() + suffix, to = aside.string() + suffix;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, to, ec);
        if (ec)
            throw StoreError("cannot move damaged store " + Describe(from) + " aside to " + Describe(to) +
                             ": " + ec.message());
    }
    return aside;
}

}  // namespace

struct Store::Impl {
    struct Entry {
        Value value;
        bool pending = false;
    };
    using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    fs::path path;
    Db db;
    Stmt upsert, begin, commit, rollback;
    Stmt outboxInsert, outboxDelete;
    Map entries;
    std::deque<OutboxLine> outbox;
    std::int64_t outboxNext = 1;
    std::size_t outboxUnwritten = 0;  // the last lines of `outbox`, appended since the last commit
    std::vector<std::pair<std::int64_t, std::int64_t>> outboxRemoved;  // id ranges, since the last commit
    // Entries written since the last commit, once each; map nodes never move, so pointers stay valid.
    std::vector<Map::value_type*> pending;
    // The last commit threw: its caller has the error, and closing does not try (and report) again.
    bool commitFailed = false;

    // An entry this build cannot hold (written by hand or by another program) is logged and
    // skipped: it stays in the file as it is and reads as absent, and every other entry loads.
    void Load(const fs::path& file) {
        Stmt q = Prepare(db.get(), "SELECT key, value FROM entries", file);
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            const std::string key = ColumnText(q.get(), 0);
            const char* foreign = nullptr;
            Entry e;
            if (sqlite3_column_type(q.get(), 0) != SQLITE_TEXT) {
                foreign = "a key that is not a text";
            } else {
                switch (sqlite3_column_type(q.get(), 1)) {
                    case SQLITE_INTEGER: {
                        sqlite3_int64 v = sqlite3_column_int64(q.get(), 1);
                        if (v < INT32_MIN || v > INT32_MAX)
                            foreign = "an integer outside 32 bits";
                        else
                            e.value = static_cast<std::int32_t>(v);
                        break;
                    }
                    case SQLITE_TEXT:
                        e.value = ColumnText(q.get(), 1);
                        break;
                    case SQLITE_FLOAT:
                        foreign = "a real number";
                        break;
                    case SQLITE_NULL:
                        foreign = "no value (NULL)";
                        break;
                    default:
                        foreign = "a blob";
                        break;
                }
            }
            if (foreign) {
                Debug::LogWarning("store " + Describe(file) + ": the entry " + QuoteForLog(key) + " holds " +
                                  foreign +
                                  ", not an integer or a text; it is left in the file and read as absent");
                continue;
            }
            entries.emplace(key, std::move(e));
        }
        if (rc != SQLITE_DONE) FailOpen(db.get(), rc, file);
    }

    void LoadOutbox(const fs::path& file) {
        Stmt q = Prepare(db.get(), "SELECT id, body FROM outbox ORDER BY id", file);
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(q.get(), 0);
            outbox.push_back({id, ColumnText(q.get(), 1)});
            outboxNext = std::max(outboxNext, id + 1);
        }
        if (rc != SQLITE_DONE) FailOpen(db.get(), rc, file);
    }

    // Opens, checks and loads the file. Throws NotAStore for a damaged file, StoreError when it
    // cannot be opened or written.
    static std::unique_ptr<Impl> Open(const fs::path& file, const char* name) {
        auto m = std::make_unique<Impl>();
        m->path = file;
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m->db.reset(raw);
        sqlite3* db = raw;
        if (rc != SQLITE_OK) FailOpen(db, rc, file);
        if (sqlite3_db_readonly(db, "main") == 1)
            throw StoreError("cannot open store " + Describe(file) + ": the file is read-only");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 1000);
        // Until the file has passed its checks nothing may be written into it, not even the
        // checkpoint that closing would do: a damaged file is kept as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        Stmt check = Prepare(db, "PRAGMA quick_check", file);
        if (rc = sqlite3_step(check.get()); rc != SQLITE_ROW) FailOpen(db, rc, file);
        if (std::string verdict = ColumnText(check.get(), 0); verdict != "ok")
            throw NotAStore{OneLine(verdict)};
        check.reset();

        Stmt count = Prepare(db, "SELECT count(*) FROM sqlite_schema", file);
        if (rc = sqlite3_step(count.get()); rc != SQLITE_ROW) FailOpen(db, rc, file);
        bool fresh = sqlite3_column_int(count.get(), 0) == 0;
        count.reset();
        if (!fresh) {
            m->upsert = Prepare(db, kUpsert, file);
            m->Load(file);
        }

        // WAL with synchronous=NORMAL: a commit is one append, and a committed transaction
        // survives the process being killed at any moment.
        Exec(db, "PRAGMA journal_mode=WAL", file);
        Exec(db, "PRAGMA synchronous=NORMAL", file);
        if (fresh) {
            Exec(db, kSchema, file);
            m->upsert = Prepare(db, kUpsert, file);
        }
        Exec(db, kOutboxSchema, file);
        m->outboxInsert = Prepare(db, "INSERT INTO outbox(id, body) VALUES(?1, ?2)", file);
        m->outboxDelete = Prepare(db, "DELETE FROM outbox WHERE id BETWEEN ?1 AND ?2", file);
        m->LoadOutbox(file);
        m->begin = Prepare(db, "BEGIN IMMEDIATE", file);
        m->commit = Prepare(db, "COMMIT", file);
        m->rollback = Prepare(db, "ROLLBACK", file);
        // Taking the write lock proves the folder lets us create the WAL next to the file.
        m->Step(m->begin.get());
        m->Step(m->commit.get());
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return m;
    }

    void Step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        // The OS's reason is read before the reset, which clears it.
        std::string why = rc != SQLITE_DONE && rc != SQLITE_ROW ? Reason(db.get()) : std::string();
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            if (!sqlite3_get_autocommit(db.get())) {
                sqlite3_step(rollback.get());
                sqlite3_reset(rollback.get());
            }
            throw StoreError("cannot write store " + Describe(path) + ": " + why);
        }
    }

    void Write(const Map::value_type& entry) {
        sqlite3_stmt* s = upsert.get();
        sqlite3_bind_text(s, 1, entry.first.data(), static_cast<int>(entry.first.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&entry.second.value))
            sqlite3_bind_int(s, 2, *i);
        else {
            const auto& str = std::get<std::string>(entry.second.value);
            sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
        Step(s);
    }

    void WriteOutbox() {
        for (std::size_t i = outbox.size() - outboxUnwritten; i < outbox.size(); ++i) {
            sqlite3_stmt* s = outboxInsert.get();
            sqlite3_bind_int64(s, 1, outbox[i].id);
            sqlite3_bind_text(s, 2, outbox[i].body.data(), static_cast<int>(outbox[i].body.size()),
                              SQLITE_STATIC);
            Step(s);
        }
        // After the inserts: a line made and removed within one frame leaves nothing behind.
        for (const auto& [first, last] : outboxRemoved) {
            sqlite3_stmt* s = outboxDelete.get();
            sqlite3_bind_int64(s, 1, first);
            sqlite3_bind_int64(s, 2, last);
            Step(s);
        }
    }

    bool OutboxPending() const { return outboxUnwritten > 0 || !outboxRemoved.empty(); }

    void Set(std::string_view key, Value value) {
        auto it = entries.find(key);
        if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
        it->second.value = std::move(value);
        if (!it->second.pending) {
            it->second.pending = true;
            pending.push_back(&*it);
        }
    }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<Store> Store::Open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path() && (fs::create_directories(file.parent_path(), ec), ec))
        throw StoreError("cannot create the folder of store " + Describe(file) + ": " + ec.message());
    // The file and its WAL are made in the folder; SQLite's own report of a folder it may not
    // write names a file it did not find.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw StoreError("cannot open store " + Describe(file) + ": the folder '" + folder.string() +
                         "' cannot be written (" + std::strerror(errno) + ")");
    try {
        return std::unique_ptr<Store>(new Store(Impl::Open(file, file.c_str())));
    } catch (const NotAStore& damaged) {
        fs::path aside = MoveAside(file);
        Debug::Log("store " + Describe(file) + " is not a readable store (" + damaged.why +
                   "); moved it to " + Describe(aside) + " and started a fresh store");
    }
    try {
        return std::unique_ptr<Store>(new Store(Impl::Open(file, file.c_str())));
    } catch (const NotAStore& damaged) {
        throw StoreError("cannot start a fresh store " + Describe(file) + ": " + damaged.why);
    }
}

std::unique_ptr<Store> Store::InMemory() {
    return std::unique_ptr<Store>(new Store(Impl::Open({}, ":memory:")));
}

Store::~Store() {
    try {
        if (!impl_->commitFailed) Commit();
    } catch (const StoreError& e) {
        Debug::LogError(e.what());
    }
    if (Current() == this) SetCurrent(nullptr);
}

std::int32_t Store::GetInt(std::string_view key, std::int32_t def) const {
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return def;
    const auto* v = std::get_if<std::int32_t>(&it->second.value);
    return v ? *v : def;
}

std::string Store::GetString(std::string_view key, std::string_view def) const {
    auto it = impl_->entries.find(key);
    const std::string* v = it == impl_->entries.end() ? nullptr : std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(def);
}

bool Store::HasKey(std::string_view key) const {
    return impl_->entries.contains(key);
}

void Store::SetInt(std::string_view key, std::int32_t value) {
    impl_->Set(key, value);
    if (Trace::HasListeners()) Trace::Emit("store", {{"key", key}, {"int", value}});
}

void Store::SetString(std::string_view key, std::string_view value) {
    impl_->Set(key, std::string(value));
    if (Trace::HasListeners()) Trace::Emit("store", {{"key", key}, {"str", value}});
}

void Store::Commit() {
    auto& m = *impl_;
    if (m.pending.empty() && !m.OutboxPending()) return;
    // Only the latest value of each key is written; on failure everything stays pending.
    m.commitFailed = true;
    m.Step(m.begin.get());
    for (const auto* entry : m.pending) m.Write(*entry);
    m.WriteOutbox();
    m.Step(m.commit.get());
    m.commitFailed = false;
    for (auto* entry : m.pending) entry->second.pending = false;
    m.pending.clear();
    m.outboxUnwritten = 0;
    m.outboxRemoved.clear();
}

bool Store::HasPending() const {
    return !impl_->pending.empty() || impl_->OutboxPending();
}

std::int64_t Store::OutboxAppend(std::string body) {
    auto& m = *impl_;
    const std::int64_t id = m.outboxNext++;
    m.outbox.push_back({id, std::move(body)});
    ++m.outboxUnwritten;
    return id;
}

void Store::OutboxRemove(std::int64_t first, std::int64_t last) {
    auto& m = *impl_;
    if (first > last) return;
    auto lo = std::lower_bound(m.outbox.begin(), m.outbox.end(), first,
                               [](const OutboxLine& l, std::int64_t id) { return l.id < id; });
    auto hi = std::upper_bound(lo, m.outbox.end(), last,
                               [](std::int64_t id, const OutboxLine& l) { return id < l.id; });
    if (lo == hi) return;
    // Lines not yet written are simply forgotten; the written ones are deleted at the commit.
    const auto unwrittenFrom = static_cast<std::ptrdiff_t>(m.outbox.size() - m.outboxUnwritten);
    const auto a = lo - m.outbox.begin(), b = hi - m.outbox.begin();
    const std::ptrdiff_t droppedUnwritten = std::max<std::ptrdiff_t>(0, b - std::max(a, unwrittenFrom));
    if (a < unwrittenFrom) m.outboxRemoved.emplace_back(first, last);
    m.outbox.erase(lo, hi);
    m.outboxUnwritten -= static_cast<std::size_t>(droppedUnwritten);
}

const std::deque<Store::OutboxLine>& Store::Outbox() const {
    return impl_->outbox;
}

std::vector<std::pair<std::string, Store::Value>> Store::All() const {
    std::vector<std::pair<std::string, Value>> all;
    all.reserve(impl_->entries.size());
    for (const auto& [key, entry] : impl_->entries) all.emplace_back(key, entry.value);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
}

std::string Store::ToJson() const {
    // Written member by member: an ordered JSON object looks every new key up among the ones
    // before it, which made a dump quadratic in the number of keys.
    constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
    std::string out = "{";
    for (const auto& [key, value] : All()) {
        if (out.size() > 1) out += ',';
        out += nlohmann::json(key).dump(-1, ' ', false, kReplace);
        out += ':';
        if (const auto* i = std::get_if<std::int32_t>(&value))
            out += std::to_string(*i);
        else
            out += nlohmann::json(std::get<std::string>(value)).dump(-1, ' ', false, kReplace);
    }
    out += '}';
    return out;
}

const fs::path& Store::Path() const {
    return impl_->path;
}

namespace {
Store* CurrentOrLog(std::string_view key) {
    Store* s = Store::Current();
    if (!s) Debug::LogError("PlayerPrefs: no store is open; the write of '" + std::string(key) + "' is lost");
    return s;
}
}  // namespace

Store* Store::Current() {
    return Context::Current().store;
}
void Store::SetCurrent(Store* store) {
    Context::Current().store = store;
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t def) {
    Store* s = Store::Current();
    return s ? s->GetInt(key, def) : def;
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
    Store* s = Store::Current();
    return s ? s->GetString(key, def) : std::string(def);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    Store* s = Store::Current();
    return s && s->HasKey(key);
}
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    if (Store* s = CurrentOrLog(key)) s->SetInt(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    if (Store* s = CurrentOrLog(key)) s->SetString(key, value);
}
void PlayerPrefs::Save() {
    if (Store* s = Store::Current()) s->Commit();
}

}  // namespace rl
