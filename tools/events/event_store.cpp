/*
 * Stores event lines and answers SQL on them, in SQLite or ClickHouse. Ingest first cuts the body
 * into lines and checks each with ParseEventLine, which keeps five fields as columns and copies
 * the rest as JSON text. SQLite then writes the batch in one transaction; ClickHouse adds it to a
 * shared pool that a background thread sends, and the caller waits for the outcome of that insert.
 * Query passes its SQL through Dialect::Render, which replaces the $ placeholders with the
 * engine's own functions, and returns rows of JSON values. A failed query throws, while a failed
 * insert comes back in the result's error.
 */
#include "tools/events/event_store.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace rl::events {
namespace {

using json = nlohmann::json;

// SqliteEvents::Ingest binds its parameters 1 to 6 in this order, so a change here must be made
// there too. ClickHouse matches the fields by name.
constexpr const char* kColumns = "id, session, seq, at, name, data";

// Calls f for each line that is not empty. Both \n and \r\n end a line and the last one may have
// no ending, so the text a\r\n\nb gives two calls, with a and with b.
template <class F>
void EachLine(std::string_view body, F&& f) {
    while (!body.empty()) {
        const auto nl = body.find('\n');
        std::string_view line = body.substr(0, nl);
        // remove_prefix past the end is undefined, so the last line, where no newline is found,
        // takes just what is left.
        body.remove_prefix(nl == std::string_view::npos ? body.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) f(line);
    }
}

// Parses a batch; the rows that are events, and the count and first reason of those that are not.
std::vector<EventRow> ParseBatch(std::string_view body, IngestResult& r) {
    std::vector<EventRow> rows;
    EachLine(body, [&](std::string_view line) {
        ++r.received;
        std::string why;
        if (auto row = ParseEventLine(line, why))
            rows.push_back(std::move(*row));
        else if (r.rejected++ == 0)
            r.firstRejection = why;
    });
    return rows;
}

// ---- SQLite

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// quantile_exact(p, x): the value at rank floor(p * n) of the n sorted values (the last for p >= 1),
// as ClickHouse's quantileExact gives it, so both engines answer a dashboard alike.
struct Quantile {
    // SQLite hands out this struct as zeroed memory and runs no constructor, so p really starts at
    // 0 and values at null; the defaults written here do not apply there.
    double p = 0.5;
    // Behind a pointer because SQLite frees the memory without a destructor; QuantileFinal deletes
    // the vector.
    std::vector<double>* values = nullptr;
};

void QuantileStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* q = static_cast<Quantile*>(sqlite3_aggregate_context(ctx, sizeof(Quantile)));
    if (!q) return sqlite3_result_error_nomem(ctx);
    if (!q->values) q->values = new std::vector<double>();
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    q->p = sqlite3_value_double(argv[0]);
    q->values->push_back(sqlite3_value_double(argv[1]));
}

void QuantileFinal(sqlite3_context* ctx) {
    // Size 0 asks for the existing block without making one, so q is null when the group had no
    // rows.
    auto* q = static_cast<Quantile*>(sqlite3_aggregate_context(ctx, 0));
    if (!q || !q->values || q->values->empty()) {
        if (q) delete q->values;
        return sqlite3_result_null(ctx);
    }
    auto& v = *q->values;
    // With 10 values, p 0.5 gives index 5, the sixth smallest, and p 0.95 gives 9.5, cut to 9, the
    // largest. From p 1 on the product would be past the end, hence the last index.
    const std::size_t n =
        q->p < 1 ? static_cast<std::size_t>(q->p * static_cast<double>(v.size())) : v.size() - 1;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
    sqlite3_result_double(ctx, v[n]);
    delete q->values;
    q->values = nullptr;
}

// One connection serves all threads; lock_ is held for the whole writing of a batch or a whole
// query, so no other call can step in between the statements of a transaction.
class SqliteEvents : public EventStore {
public:
    explicit SqliteEvents(std::string path) : path_(std::move(path)) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // Owned before the check: a failed open can still give a handle, which has to be closed
        // and from which Fail reads the message.
        db_.reset(raw);
        if (rc != SQLITE_OK) Fail("cannot open");
        // Another connection's lock is waited for up to 5 seconds before a statement fails as
        // busy.
        sqlite3_busy_timeout(raw, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(
            "CREATE TABLE IF NOT EXISTS events (id TEXT PRIMARY KEY, session TEXT, seq INTEGER, at TEXT, "
            "name TEXT, data TEXT)");
        // Defines the function that Render puts in for $PCT. It belongs to this connection only
        // and must be there before a query that uses it is prepared.
        sqlite3_create_function(raw, "quantile_exact", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                nullptr, QuantileStep, QuantileFinal);
        // Prepared once and used again for each row. The table has to exist by now, as SQLite
        // looks it up while preparing.
        insert_ =
            Prepare(std::string("INSERT OR IGNORE INTO events(") + kColumns + ") VALUES(?1,?2,?3,?4,?5,?6)");
    }

    // Stores the good lines of a batch together or not at all. A row whose id is already there is
    // skipped without an error and is not counted as rejected, so a batch sent twice changes
    // nothing.
    IngestResult Ingest(std::string_view body) override {
        IngestResult r;
        std::vector<EventRow> rows = ParseBatch(body, r);
        std::lock_guard<std::mutex> g(lock_);
        // IMMEDIATE takes the write lock at once, so any waiting for another writer happens here
        // and not halfway through the rows.
        if (!Run("BEGIN IMMEDIATE")) return Error(r);
        sqlite3_stmt* s = insert_.get();
        for (const EventRow& row : rows) {
            // SQLITE_STATIC makes SQLite use the text in place: rows stays unchanged until the
            // step is over, and each pass binds all six parameters anew.
            sqlite3_bind_text(s, 1, row.id.data(), static_cast<int>(row.id.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 2, row.session.data(), static_cast<int>(row.session.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 3, row.seq);
            sqlite3_bind_text(s, 4, row.at.data(), static_cast<int>(row.at.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 5, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 6, row.data.data(), static_cast<int>(row.data.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(s);
            // A statement must be reset before it can be bound again, so this comes before the
            // result is looked at.
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                Run("ROLLBACK");
                return Error(r);
            }
        }
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail; the
        // ROLLBACK closes it.
        if (!Run("COMMIT")) {
            Run("ROLLBACK");
            return Error(r);
        }
        return r;
    }

    Table Query(std::string_view sql) override {
        const std::string text = dialect_.Render(sql);
        std::lock_guard<std::mutex> g(lock_);
        // Declared after the guard, and so finalized before the lock is let go.
        auto stmt = Prepare(text);
        Table t;
        const int cols = sqlite3_column_count(stmt.get());
        for (int c = 0; c < cols; ++c) t.columns.emplace_back(sqlite3_column_name(stmt.get(), c));
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            std::vector<json> row;
            for (int c = 0; c < cols; ++c) {
                // SQLite gives each cell its own type, so it is asked for each cell and not once
                // for a column.
                switch (sqlite3_column_type(stmt.get(), c)) {
                    case SQLITE_INTEGER:
                        row.emplace_back(sqlite3_column_int64(stmt.get(), c));
                        break;
                    case SQLITE_FLOAT:
                        row.emplace_back(sqlite3_column_double(stmt.get(), c));
                        break;
                    case SQLITE_NULL:
                        row.emplace_back(nullptr);
                        break;
                    default:
                        row.emplace_back(
                            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), c))));
                }
            }
            t.rows.push_back(std::move(row));
        }
        // The loop also ends on an error, and the rows read up to then must not pass for a full
        // answer.
        if (rc != SQLITE_DONE)
            throw std::runtime_error("query failed: " + std::string(sqlite3_errmsg(db_.get())));
        return t;
    }

    const Dialect& dialect() const override { return dialect_; }
    std::string Describe() const override { return "SQLite " + path_; }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " the event store " + path_ + ": " + sqlite3_errmsg(db_.get()));
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot set up");
    }
    bool Run(const char* sql) { return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::unique_ptr<sqlite3_stmt, StmtFinalize> Prepare(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error("bad query: " + std::string(sqlite3_errmsg(db_.get())) + ": " + sql);
        return std::unique_ptr<sqlite3_stmt, StmtFinalize>(s);
    }
    IngestResult Error(IngestResult r) {
        r.error = sqlite3_errmsg(db_.get());
        return r;
    }

    std::string path_;
    // Declared before insert_, so it is destroyed after it: sqlite3_close refuses to close a
    // connection that still has a statement open.
    std::unique_ptr<sqlite3, DbClose> db_;
    std::unique_ptr<sqlite3_stmt, StmtFinalize> insert_;
    std::mutex lock_;
    Dialect dialect_{Dialect::Engine::Sqlite};
};

// ---- ClickHouse, over its HTTP interface

struct ClickHouseUrl {
    std::string host;
    int port = 8123;
    std::string db;
};

// Splits the address into its parts: HOST:9000/game gives port 9000 and database game, while
// HOST/game keeps port 8123.
ClickHouseUrl ParseUrl(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    if (!std::string_view(url).starts_with(kScheme))
        throw std::runtime_error("a ClickHouse address is http://HOST:PORT/DB, not \"" + url + "\"");
    std::string rest = url.substr(kScheme.size());
    const auto slash = rest.find('/');
    ClickHouseUrl u;
    u.db = slash == std::string::npos ? "" : rest.substr(slash + 1);
    const std::string hostPort = rest.substr(0, slash);
    const auto colon = hostPort.rfind(':');
    u.host = hostPort.substr(0, colon);
    // atoi gives 0 for text that does not start with a number, and the range check below refuses
    // it.
    if (colon != std::string::npos) u.port = std::atoi(hostPort.c_str() + colon + 1);
    // The name is put unquoted into SQL and into the request path, so it may hold only characters
    // that mean nothing special in either.
    const bool plain = !u.db.empty() && std::all_of(u.db.begin(), u.db.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
    if (u.host.empty() || u.port <= 0 || u.port > 65535 || !plain)
        throw std::runtime_error(
            "a ClickHouse address is http://HOST:PORT/DB (DB of letters, digits and _), not \"" + url + "\"");
    return u;
}

class ClickHouseEvents : public EventStore {
public:
    // ClickHouse writes a new part on disk for each insert and merges parts later, so few large
    // inserts suit it far better than many small ones. When little comes in, a batch pays for this
    // with about a second of waiting.
    static constexpr std::size_t kBatchRows = 1000;
    static constexpr auto kBatchWait = std::chrono::seconds(1);

    explicit ClickHouseEvents(const std::string& url) : url_(ParseUrl(url)), client_(url_.host, url_.port) {
        client_.set_read_timeout(60, 0);
        client_.set_write_timeout(60, 0);
        client_.set_keep_alive(true);
        // Sent without a database in the path, since the one named there may not exist yet.
        Statement("CREATE DATABASE IF NOT EXISTS " + url_.db, false);
        // Replacing: rows of one id (a batch a device sent twice) are merged into one; the queries
        // read the table with FINAL, so they count it once before the merge too.
        Statement("CREATE TABLE IF NOT EXISTS " + url_.db +
                  ".events (id String, session String, seq Int64, at String, name String, data String) "
                  "ENGINE = ReplacingMergeTree ORDER BY id");
        // Started last, when the table exists and nothing after it can throw: an exception with
        // the thread running would end the program, as nothing would join it.
        flusher_ = std::thread([this] { Flusher(); });
    }

    ~ClickHouseEvents() override {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        flusher_.join();
    }

    // Waits for the insert that carries these rows, so the answer can tell how it went. That takes
    // up to kBatchWait plus the time of the request, and longer when the thread is still busy with
    // the insert before.
    IngestResult Ingest(std::string_view body) override {
        IngestResult r;
        std::vector<EventRow> rows = ParseBatch(body, r);
        if (rows.empty()) return r;
        std::string lines;
        lines.reserve(body.size() + rows.size() * 16);
        for (const EventRow& row : rows) AppendRow(lines, row);
        std::unique_lock<std::mutex> g(lock_);
        // The clock starts when the first rows go into an empty pool; later batches must not
        // restart it, or a steady trickle would keep putting the insert off.
        if (pendingRows_ == 0) firstPending_ = std::chrono::steady_clock::now();
        pending_ += lines;
        pendingRows_ += rows.size();
        // Read under the same lock as the append, so it names the insert these rows go out with.
        // If it is 7, that insert is done once flushed_ is 8 or more.
        const std::uint64_t mine = generation_;
        if (pendingRows_ >= kBatchRows) wake_.notify_all();
        done_.wait(g, [&] { return flushed_ > mine || stop_; });
        // Not erased here, because each batch that shared the insert has to find the failure.
        if (auto it = errors_.find(mine); it != errors_.end()) r.error = it->second;
        return r;
    }

    // Uses a client and a lock of its own, so a slow query does not hold up the batches.
    Table Query(std::string_view sql) override {
        const std::string text = dialect_.Render(sql) + " FORMAT JSONCompact";
        std::lock_guard<std::mutex> g(queryLock_);
        // The setting makes ClickHouse write 64-bit integers as plain numbers, so that a count
        // arrives as a number, as from SQLite, and not as a string.
        auto res = client_.Post(Path("output_format_json_quote_64bit_integers=0"), text, "text/plain");
        if (!res) throw std::runtime_error("ClickHouse does not answer: " + httplib::to_string(res.error()));
        if (res->status != 200) throw std::runtime_error("ClickHouse: " + res->body + " in: " + text);
        const json j = json::parse(res->body, nullptr, false);
        if (!j.is_object()) throw std::runtime_error("ClickHouse: a reply that is not JSON");
        Table t;
        // JSONCompact names the columns once, in meta, and sends each row as a bare array in that
        // order.
        for (const auto& m : j["meta"]) t.columns.push_back(m["name"]);
        for (const auto& row : j["data"]) t.rows.push_back(row.get<std::vector<json>>());
        return t;
    }

    const Dialect& dialect() const override { return dialect_; }
    std::string Describe() const override {
        return "ClickHouse http://" + url_.host + ":" + std::to_string(url_.port) + "/" + url_.db;
    }

private:
    std::string Path(const std::string& extra = {}) const {
        return "/?database=" + url_.db + (extra.empty() ? "" : "&" + extra);
    }

    void Statement(const std::string& sql, bool inDatabase = true) {
        auto res = client_.Post(inDatabase ? Path() : "/", sql, "text/plain");
        if (!res)
            throw std::runtime_error("ClickHouse at " + url_.host + ":" + std::to_string(url_.port) +
                                     " does not answer: " + httplib::to_string(res.error()));
        if (res->status != 200) throw std::runtime_error("ClickHouse: " + res->body);
    }

    // A JSON string of text that is UTF-8 already (the line reader saw to it).
    static void AppendString(std::string& out, std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += '"';
        // Start of the stretch not yet copied. Plain stretches are appended whole, and the copying
        // stops only at a character that needs an escape.
        std::size_t from = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c != '"' && c != '\\' && c >= 0x20) continue;
            out.append(s.data() + from, i - from);
            from = i + 1;
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
            }
        }
        out.append(s.data() + from, s.size() - from);
        out += '"';
    }

    // data is JSON text itself, but its column is a String, so it is escaped as one: {"a":1} goes
    // out as "{\"a\":1}".
    static void AppendRow(std::string& out, const EventRow& row) {
        out += "{\"id\":";
        AppendString(out, row.id);
        out += ",\"session\":";
        AppendString(out, row.session);
        out += ",\"seq\":";
        out += std::to_string(row.seq);
        out += ",\"at\":";
        AppendString(out, row.at);
        out += ",\"name\":";
        AppendString(out, row.name);
        out += ",\"data\":";
        AppendString(out, row.data);
        out += "}\n";
    }

    // Gathers the rows of the batches that come in meanwhile into one insert: once 1,000 wait, or
    // the oldest has waited a second.
    void Flusher() {
        httplib::Client insert(url_.host, url_.port);
        insert.set_read_timeout(60, 0);
        insert.set_write_timeout(60, 0);
        insert.set_keep_alive(true);
        const std::string path =
            Path("query=" + httplib::detail::encode_query_param(
                                "INSERT INTO events (" + std::string(kColumns) + ") FORMAT JSONEachRow"));
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            // Wakes every 50 ms as well, because nothing signals the moment the oldest row has
            // waited long enough.
            wake_.wait_for(g, std::chrono::milliseconds(50), [&] {
                return stop_ || pendingRows_ >= kBatchRows ||
                       (pendingRows_ > 0 && std::chrono::steady_clock::now() - firstPending_ >= kBatchWait);
            });
            const bool due =
                pendingRows_ >= kBatchRows ||
                (pendingRows_ > 0 && std::chrono::steady_clock::now() - firstPending_ >= kBatchWait);
            // On stop the loop goes on until the pool is empty, so rows still waiting are sent
            // before the thread ends.
            if (stop_ && pendingRows_ == 0) break;
            if (!due && !stop_) continue;
            // From here to the unlock the pool is emptied and the generation moved on under one
            // lock, so rows that come in during the request belong to the next insert.
            std::string body = std::move(pending_);
            pending_.clear();
            pendingRows_ = 0;
            const std::uint64_t gen = generation_++;
            // Unlocked during the request, or each Ingest would be stuck behind it.
            g.unlock();
            auto res = insert.Post(path, body, "application/x-ndjson");
            std::string error;
            if (!res)
                error = "ClickHouse does not answer: " + httplib::to_string(res.error());
            else if (res->status != 200)
                error = "ClickHouse: " + res->body;
            g.lock();
            // The outcome is recorded before flushed_ moves, both under the lock, so a woken
            // caller finds it.
            if (!error.empty()) errors_[gen] = error;
            // Only the last few outcomes can still be waited for.
            while (errors_.size() > 64) errors_.erase(errors_.begin());
            flushed_ = gen + 1;
            done_.notify_all();
        }
        flushed_ = generation_ + 1;
        done_.notify_all();
    }

    ClickHouseUrl url_;
    httplib::Client client_;
    std::mutex queryLock_;
    // Guards the pool, the generation counters, errors_ and stop_; queryLock_ guards client_
    // alone.
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::string pending_;
    std::size_t pendingRows_ = 0;
    std::chrono::steady_clock::time_point firstPending_;
    std::uint64_t generation_ = 0;  // the insert the rows pending now go out with
    std::uint64_t flushed_ = 0;     // inserts done
    // Holds failed inserts only, ordered by generation, so the first entry is the oldest.
    std::map<std::uint64_t, std::string> errors_;
    bool stop_ = false;
    std::thread flusher_;
    Dialect dialect_{Dialect::Engine::ClickHouse};
};

// The placeholder's argument list: the text up to its closing parenthesis (nested ones kept).
std::string_view Arguments(std::string_view sql, std::size_t open, std::size_t& end) {
    // open is the index of the opening parenthesis, which brings depth to 1. In (0.5,
    // $N(latency_ms)) the first closing one brings it from 2 to 1 and only the last to 0, so the
    // result is the text 0.5, $N(latency_ms).
    int depth = 0;
    for (std::size_t i = open; i < sql.size(); ++i) {
        if (sql[i] == '(') ++depth;
        if (sql[i] == ')' && --depth == 0) {
            end = i + 1;
            return sql.substr(open + 1, i - open - 1);
        }
    }
    throw std::runtime_error("unclosed placeholder in: " + std::string(sql));
}

std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// A data field's key as the query names it: letters, digits and underscores only.
std::string Key(std::string_view key) {
    // The key is pasted into a quoted SQL text, so a quote or a dot must not get in.
    std::string k = Trim(key);
    if (k.empty() ||
        !std::all_of(k.begin(), k.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
        throw std::runtime_error("a data key is letters, digits and underscores: \"" + k + "\"");
    return k;
}

}  // namespace

namespace {

// A strict JSON reader of one line that keeps, for the object at its top, where each member's key
// and value lie in the text: the event's own fields are read from there and the other members are
// copied into `data` as they came, with no parse into a tree and no writing out again.
class LineReader {
public:
    // Views into the line that was read; they hold only as long as its text does.
    struct Member {
        std::string_view key;    // the key's text, quotes included
        std::string_view value;  // the value's text
        std::string_view whole;  // key, colon and value
    };

    explicit LineReader(std::string_view text) : t_(text) {}

    // Fills members in the order of the text, repeated keys included. On false the list may
    // already hold some members and is not to be used.
    bool Object(std::vector<Member>& members) {
        Ws();
        if (!Eat('{')) return false;
        Ws();
        if (Eat('}')) return End();
        for (;;) {
            Ws();
            // For "lap" : 3 the key is "lap", the value is 3, and whole is all of it, the blanks
            // around the colon included.
            const std::size_t k0 = i_;
            if (!String()) return false;
            const std::size_t k1 = i_;
            Ws();
            if (!Eat(':')) return false;
            Ws();
            const std::size_t v0 = i_;
            if (!Value(1)) return false;
            members.push_back({t_.substr(k0, k1 - k0), t_.substr(v0, i_ - v0), t_.substr(k0, i_ - k0)});
            Ws();
            // After a comma the loop asks for another key, so {"a":1,} is refused.
            if (Eat(',')) continue;
            if (Eat('}')) return End();
            return false;
        }
    }

private:
    // Bounds the recursion of Value, and with it the stack a line can take. A member's value is at
    // depth 1; one at depth 33 is refused.
    static constexpr int kDepth = 32;

    bool End() {
        Ws();
        return i_ == t_.size();
    }
    void Ws() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    }
    bool Eat(char c) {
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool Digits() {
        const std::size_t from = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        return i_ > from;
    }
    bool Number() {
        Eat('-');
        // After a leading zero no further digit is read: for 01 this returns at the 1, and the
        // caller refuses the line for want of a comma or a closing bracket.
        if (Eat('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Eat('.') && !Digits()) return false;
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return true;
    }
    bool Word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    static bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
    // A string: its escapes well-formed, no raw control character, its bytes UTF-8.
    bool String() {
        if (!Eat('"')) return false;
        while (i_ < t_.size()) {
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= t_.size()) return false;
                const char e = t_[i_++];
                if (e == 'u') {
                    if (i_ + 4 > t_.size() || !Hex(t_[i_]) || !Hex(t_[i_ + 1]) || !Hex(t_[i_ + 2]) ||
                        !Hex(t_[i_ + 3]))
                        return false;
                    i_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                ++i_;
                continue;
            }
            const std::size_t len = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            if (len == 0 || i_ + len > t_.size()) return false;
            for (std::size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(t_[i_ + k]) & 0xc0) != 0x80) return false;
            const auto c1 = static_cast<unsigned char>(t_[i_ + 1]);
            // Refuses sequences whose second byte shows a longer form than needed (e0, f0), a
            // surrogate (ed) or a code point beyond U+10FFFF (f4).
            if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 >= 0xa0) || (c == 0xf0 && c1 < 0x90) ||
                (c == 0xf4 && c1 >= 0x90))
                return false;
            i_ += len;
        }
        return false;
    }
    bool Value(int depth) {
        if (i_ >= t_.size() || depth > kDepth) return false;
        switch (t_[i_]) {
            case '"':
                return String();
            case '{':
            case '[': {
                const char close = t_[i_] == '{' ? '}' : ']';
                const bool object = close == '}';
                ++i_;
                Ws();
                if (Eat(close)) return true;
                for (;;) {
                    Ws();
                    if (object) {
                        if (!String()) return false;
                        Ws();
                        if (!Eat(':')) return false;
                        Ws();
                    }
                    if (!Value(depth + 1)) return false;
                    Ws();
                    if (Eat(',')) continue;
                    return Eat(close);
                }
            }
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                // Whatever is left must be a number, so a stray character, such as the bracket
                // after a trailing comma in an array, fails here.
                return Number();
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

// The text of a JSON string (quotes included), decoded.
std::string Decoded(std::string_view quoted) {
    // Expects text that String has accepted, so both quotes are there. Without a backslash it is
    // copied as it is; only escapes need the parser.
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('\\') == std::string_view::npos) return std::string(inner);
    return json::parse(quoted).get<std::string>();
}

}  // namespace

// Reads one line into a row. The line has to be an object with non-empty strings for id, session,
// at and name and an integer seq; when one of these is missing, why gets the reason. The members
// are views into line, while the row holds copies.
std::optional<EventRow> ParseEventLine(std::string_view line, std::string& why) {
    std::vector<LineReader::Member> members;
    members.reserve(24);
    if (!LineReader(line).Object(members)) {
        why = "not a JSON object";
        return std::nullopt;
    }
    // The values index own and kNames, so both follow this order; kOther is also the size of own.
    enum Own { kId, kSession, kSeq, kAt, kName, kOther };
    const LineReader::Member* own[kOther] = {};
    std::vector<const LineReader::Member*> rest;
    rest.reserve(members.size());
    for (const auto& m : members) {
        const std::string key = Decoded(m.key);
        const int which = key == "id"        ? kId
                          : key == "session" ? kSession
                          : key == "seq"     ? kSeq
                          : key == "at"      ? kAt
                          : key == "name"    ? kName
                                             : kOther;
        if (which == kOther)
            rest.push_back(&m);
        else
            own[which] = &m;  // the last of a repeated key, as JSON readers take it
    }
    EventRow row;
    static constexpr const char* kNames[] = {"id", "session", "seq", "at", "name"};
    for (int f : {kId, kSession, kAt, kName}) {
        const auto* m = own[f];
        // Two characters are just the quotes, so an empty string is refused like a missing one.
        if (!m || m->value.size() <= 2 || m->value.front() != '"') {
            why = std::string("no text \"") + kNames[f] + "\"";
            return std::nullopt;
        }
        std::string text = Decoded(m->value);
        (f == kId ? row.id : f == kSession ? row.session : f == kAt ? row.at : row.name) = std::move(text);
    }
    const auto* seq = own[kSeq];
    const auto parsed =
        seq ? std::from_chars(seq->value.data(), seq->value.data() + seq->value.size(), row.seq)
            : std::from_chars_result{nullptr, std::errc::invalid_argument};
    // The number must take up the whole value: for 1.5 or 1e3 the reading stops after the 1 and
    // the line is refused, as it is for a number out of range.
    if (!seq || parsed.ec != std::errc() || parsed.ptr != seq->value.data() + seq->value.size()) {
        why = "no integer \"seq\"";
        return std::nullopt;
    }
    if (row.id.size() > 200 || row.session.size() > 100 || row.name.size() > 100) {
        why = "an id, session or name too long";
        return std::nullopt;
    }
    // Two for the braces, and for each member its text and a comma, so one allocation is enough.
    std::size_t size = 2;
    for (const auto* m : rest) size += m->whole.size() + 1;
    row.data.reserve(size);
    row.data += '{';
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i) row.data += ',';
        row.data += rest[i]->whole;
    }
    row.data += '}';
    return row;
}

// Copies the SQL and replaces each $ word. $S(player) becomes json_extract(data, '$.player') in
// SQLite and visitParamExtractString(data, 'player') in ClickHouse. Replaced text is not read
// again, so the $ that json_extract needs is not taken for a placeholder.
std::string Dialect::Render(std::string_view sql) const {
    const bool ch = engine == Engine::ClickHouse;
    std::string out;
    for (std::size_t i = 0; i < sql.size();) {
        if (sql[i] != '$') {
            out += sql[i++];
            continue;
        }
        std::size_t j = i + 1;
        while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
        const std::string_view word = sql.substr(i + 1, j - i - 1);
        if (word == "E") {
            out += ch ? "events FINAL" : "events";
            i = j;
            continue;
        }
        // Only $E stands alone; the others need their parenthesis right behind the word.
        if (j >= sql.size() || sql[j] != '(')
            throw std::runtime_error("unknown placeholder $" + std::string(word));
        std::size_t end = 0;
        const std::string_view args = Arguments(sql, j, end);
        // Placeholders inside the arguments first.
        const std::string inner = Render(args);
        // In both engines a JSON true comes out of $B as 1, so a query can write $B(ok) = 1. $DAY
        // takes the first ten characters, the length of YYYY-MM-DD, so days in that form compare
        // and sort as text.
        if (word == "S")
            out += ch ? "visitParamExtractString(data, '" + Key(inner) + "')"
                      : "json_extract(data, '$." + Key(inner) + "')";
        else if (word == "N")
            out += ch ? "visitParamExtractFloat(data, '" + Key(inner) + "')"
                      : "CAST(json_extract(data, '$." + Key(inner) + "') AS REAL)";
        else if (word == "B")
            out += ch ? "visitParamExtractBool(data, '" + Key(inner) + "')"
                      : "json_extract(data, '$." + Key(inner) + "')";
        else if (word == "DAY")
            out += "substr(" + inner + ", 1, 10)";
        else if (word == "NEXT")
            out += ch ? "toString(toDate(" + inner + ") + 1)" : "date(" + inner + ", '+1 day')";
        else if (word == "PCT") {
            // Split at the first comma: p is a plain number, while the rendered expression can
            // hold commas itself, as json_extract(data, ...) does.
            const auto comma = inner.find(',');
            if (comma == std::string::npos) throw std::runtime_error("$PCT takes p, expr");
            const std::string p = Trim(std::string_view(inner).substr(0, comma));
            const std::string x = Trim(std::string_view(inner).substr(comma + 1));
            out += ch ? "quantileExact(" + p + ")(" + x + ")" : "quantile_exact(" + p + ", " + x + ")";
        } else
            throw std::runtime_error("unknown placeholder $" + std::string(word));
        i = end;
    }
    return out;
}

std::unique_ptr<EventStore> OpenSqliteEvents(const std::string& path) {
    return std::make_unique<SqliteEvents>(path);
}

std::unique_ptr<EventStore> OpenClickHouseEvents(const std::string& url) {
    return std::make_unique<ClickHouseEvents>(url);
}

// An empty spec means SQLite at defaultPath. The numbers 11 and 7 are the lengths of the prefixes,
// so what follows the equals sign is passed on.
std::unique_ptr<EventStore> OpenEvents(const std::string& spec, const std::string& defaultPath) {
    if (spec.empty()) return OpenSqliteEvents(defaultPath);
    if (spec.starts_with("clickhouse=")) return OpenClickHouseEvents(spec.substr(11));
    if (spec.starts_with("sqlite=")) return OpenSqliteEvents(spec.substr(7));
    throw std::runtime_error("--events takes clickhouse=http://HOST:PORT/DB or sqlite=PATH, not \"" + spec +
                             "\"");
}

}  // namespace rl::events
