// The events server's ingest, on one core, each beside a bare insert loop into the same engine:
//  - BM_IngestSqlite: batches of 500 JSON lines of the load test's events through the event store
//    (each line parsed, its data split off, INSERT OR IGNORE by id in one transaction per batch)
//    against the same rows, parsed beforehand, inserted by a prepared statement in one transaction.
//  - BM_IngestClickHouse: the same through the ClickHouse store (lines parsed and written as
//    JSONEachRow, one INSERT per 1,000 rows or more) against the same JSONEachRow rows POSTed as they
//    are; Debian's clickhouse-server runs beside it on a loopback port (skipped where it is not
//    installed). Batches of 1,000 lines from four connections at once, as devices send them, with
//    the whole benchmark process held to one processor; the bare loop sends its rows one insert
//    after the other.
// Counters: ingest_per_s, bare_per_s (events a second) and ratio = ingest / bare.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clickhouse.h"
#include "tools/events/event_store.h"

namespace {

namespace fs = std::filesystem;
using rl::events::EventRow;
using Clock = std::chrono::steady_clock;

// Lines as a device sends them: the common fields and a race's end.
std::vector<std::string> Lines(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::string> out;
    out.reserve(n);
    char session[17];
    std::snprintf(session, sizeof session, "%016llx", static_cast<unsigned long long>(rng()));
    for (std::size_t i = 0; i < n; ++i) {
        char line[512];
        std::snprintf(line, sizeof line,
                      R"({"id":"%s-%zu","session":"%s","seq":%zu,"at":"2026-12-01T10:%02zu:%02zu.%03zuZ",)"
                      R"("name":"race_end","app":"0.1.0","os":"Linux 6.1.0","consent":"accepted",)"
                      R"("player":"3a81057351da2db3d524320220032049","level":%zu,"result":"win","rank":1,)"
                      R"("time":11.25,"zone":30})",
                      session, i + 1, session, i + 1, i / 60 % 60, i % 60, i % 1000, i % 20 + 1);
        out.emplace_back(line);
    }
    return out;
}

std::vector<std::string> Batches(const std::vector<std::string>& lines, std::size_t per) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); i += per) {
        std::string b;
        for (std::size_t k = i; k < std::min(lines.size(), i + per); ++k) (b += lines[k]) += '\n';
        out.push_back(std::move(b));
    }
    return out;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("redline-bench-ingest-" + std::to_string(getpid()));
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

void Report(benchmark::State& state, double ingestS, double bareS, double events) {
    state.counters["ingest_per_s"] = events / ingestS;
    state.counters["bare_per_s"] = events / bareS;
    state.counters["ratio"] = bareS / ingestS;
}

void BM_IngestSqlite(benchmark::State& state) {
    TempDir dir;
    auto store = rl::events::OpenSqliteEvents((dir.path / "events.db").string());
    sqlite3* bare = nullptr;
    sqlite3_open((dir.path / "bare.db").c_str(), &bare);
    sqlite3_exec(bare,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE events (id TEXT "
                 "PRIMARY KEY, session TEXT, seq INTEGER, at TEXT, name TEXT, data TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(bare, "INSERT OR IGNORE INTO events VALUES(?1,?2,?3,?4,?5,?6)", -1, &insert, nullptr);
    constexpr std::size_t kBatch = 500;
    std::uint64_t seed = 1;
    double ingestS = 0, bareS = 0, events = 0;
    for (auto _ : state) {
        // Fresh ids each turn: every row is a new one for both.
        const auto lines = Lines(kBatch * 20, seed++);
        const auto batches = Batches(lines, kBatch);
        std::vector<EventRow> rows;
        std::string why;
        for (const auto& l : lines) rows.push_back(*rl::events::ParseEventLine(l, why));
        auto t0 = Clock::now();
        for (const auto& b : batches) store->Ingest(b);
        ingestS += std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        for (std::size_t i = 0; i < rows.size(); i += kBatch) {
            sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
            for (std::size_t k = i; k < std::min(rows.size(), i + kBatch); ++k) {
                const EventRow& r = rows[k];
                sqlite3_bind_text(insert, 1, r.id.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, r.session.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insert, 3, r.seq);
                sqlite3_bind_text(insert, 4, r.at.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 5, r.name.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 6, r.data.c_str(), -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
        }
        bareS += std::chrono::duration<double>(Clock::now() - t0).count();
        events += static_cast<double>(lines.size());
    }
    sqlite3_finalize(insert);
    sqlite3_close(bare);
    Report(state, ingestS, bareS, events);
}
BENCHMARK(BM_IngestSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_IngestClickHouse(benchmark::State& state) {
    if (!testsupport::ClickHouse::Installed())
        return state.SkipWithError("clickhouse-server is not installed");
    TempDir dir;
    testsupport::ClickHouse server;
    std::string why;
    if (!server.Start(dir.path / "clickhouse", why)) return state.SkipWithError(why.c_str());
    auto store = rl::events::OpenClickHouseEvents(server.Url("bench"));
    server.Query(
        "CREATE TABLE bench.bare (id String, session String, seq Int64, at String, name String, data "
        "String) ENGINE = ReplacingMergeTree ORDER BY id");
    httplib::Client bare("127.0.0.1", server.httpPort());
    bare.set_keep_alive(true);
    bare.set_read_timeout(60, 0);
    const std::string path =
        "/?query=" + httplib::detail::encode_query_param("INSERT INTO bench.bare FORMAT JSONEachRow");
    constexpr std::size_t kBatch = 1'000;
    constexpr int kConnections = 4;
    // The server's side on one processor: the connections' parsing and the store's inserts share it.
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    std::uint64_t seed = 1;
    double ingestS = 0, bareS = 0, events = 0;
    for (auto _ : state) {
        const auto lines = Lines(kBatch * 40, seed++);
        const auto batches = Batches(lines, kBatch);
        // The bare side's rows: what the store writes for ClickHouse, made beforehand.
        std::vector<std::string> bodies;
        for (std::size_t i = 0; i < lines.size(); i += kBatch) {
            std::string body;
            std::string why2;
            for (std::size_t k = i; k < std::min(lines.size(), i + kBatch); ++k) {
                const EventRow r = *rl::events::ParseEventLine(lines[k], why2);
                nlohmann::json j = {{"id", r.id}, {"session", r.session}, {"seq", r.seq},
                                    {"at", r.at}, {"name", r.name},       {"data", r.data}};
                (body += j.dump()) += '\n';
            }
            bodies.push_back(std::move(body));
        }
        auto t0 = Clock::now();
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> connections;
        for (int c = 0; c < kConnections; ++c)
            connections.emplace_back([&] {
                for (std::size_t b; (b = next++) < batches.size();) store->Ingest(batches[b]);
            });
        for (auto& c : connections) c.join();
        ingestS += std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        for (const auto& b : bodies) bare.Post(path, b, "application/x-ndjson");
        bareS += std::chrono::duration<double>(Clock::now() - t0).count();
        events += static_cast<double>(lines.size());
    }
    sched_setaffinity(0, sizeof all, &all);
    Report(state, ingestS, bareS, events);
}
BENCHMARK(BM_IngestClickHouse)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
