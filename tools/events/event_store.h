#pragma once
// Where the maker's servers keep the game's analytics events: the table
//   events (id TEXT PRIMARY KEY, session TEXT, seq INTEGER, at TEXT, name TEXT, data TEXT)
// in SQLite (the default: console.db, the dev server's ROOT/events.db), or the same columns in a
// ClickHouse table that the server creates (`--events clickhouse=http://HOST:PORT/DB`). `data` holds
// the event's other fields as a JSON object. An event is stored once by its id, however often a
// device sends it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl::events {

struct EventRow {
    std::string id;
    std::string session;
    std::int64_t seq = 0;
    std::string at;
    std::string name;
    std::string data;  // a JSON object
};

// One JSON line of a device's batch as a row; nullopt, with the reason, for a line that is no event
// (not a JSON object, or without a text id, session, at and name and an integer seq).
std::optional<EventRow> ParseEventLine(std::string_view line, std::string& why);

// What a batch came to.
struct IngestResult {
    std::size_t received = 0;  // lines in the batch
    std::size_t rejected = 0;  // of those, lines that are no event
    std::string error;         // non-empty: the batch could not be stored (nothing of it counts)
    std::string firstRejection;
};

// The SQL dialect of an engine: the dashboards' queries are written once, with these few
// placeholders, and turned into each engine's SQL.
//   $E            the events table (ClickHouse: with FINAL, so a row sent twice counts once)
//   $S(key)       the text of data's field `key`;  $N(key) its number;  $B(key) its truth as 1 or 0
//   $DAY(expr)    the day (YYYY-MM-DD) of a time text;  $NEXT(expr) the day after a day
//   $PCT(p, expr) the exact quantile p of expr (the value at rank floor(p * n) of n sorted values)
struct Dialect {
    enum class Engine { Sqlite, ClickHouse } engine = Engine::Sqlite;
    std::string Render(std::string_view sql) const;
};

// A query's answer: column names and rows of JSON values.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<nlohmann::json>> rows;
};

class EventStore {
public:
    virtual ~EventStore() = default;
    // Stores the batch's events; safe to call from several threads at once. Returns only once the
    // rows are stored (a ClickHouse store gathers the rows of concurrent batches into one insert of
    // at least 1,000 rows, or whatever has come within a second).
    virtual IngestResult Ingest(std::string_view body) = 0;
    // Runs a query written in the dialect's placeholders.
    virtual Table Query(std::string_view sql) = 0;
    virtual const Dialect& dialect() const = 0;
    virtual std::string Describe() const = 0;
};

// Throws std::runtime_error when the store cannot be opened or created.
std::unique_ptr<EventStore> OpenSqliteEvents(const std::string& path);
// `url`: http://HOST:PORT/DB. Creates the database and the table when missing.
std::unique_ptr<EventStore> OpenClickHouseEvents(const std::string& url);
// "clickhouse=http://HOST:PORT/DB", or "sqlite=PATH"; an empty spec gives SQLite at `defaultPath`.
std::unique_ptr<EventStore> OpenEvents(const std::string& spec, const std::string& defaultPath);

}  // namespace rl::events
