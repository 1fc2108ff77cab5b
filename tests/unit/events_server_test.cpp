// The maker's event store: what a line must hold to be an event, each event kept once by its id,
// the dialect that turns a dashboard's query into each engine's SQL, and the dashboards on SQLite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tools/events/dashboards.h"
#include "tools/events/event_store.h"

namespace {

namespace fs = std::filesystem;
using namespace rl::events;
using nlohmann::json;

std::string Line(const std::string& session, int seq, const std::string& name,
                 const json& more = json::object()) {
    json e = {{"id", session + "-" + std::to_string(seq)}, {"session", session}, {"seq", seq},
              {"at", "2026-12-01T10:00:00.000Z"},          {"name", name},       {"player", "p-" + session}};
    // update() replaces keys that are there already, so a caller can override "at" or "player" and
    // add fields of its own. The newline ends the line, so results can be joined into a batch.
    e.update(more);
    return e.dump() + "\n";
}

// The directory is named after the process and the test, so runs side by side do not share a
// database. It is wiped before use, in case one of the same name was left behind. A test's store
// is a local, gone before TearDown deletes the files.
struct EventsServer : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("redline-events-" + std::to_string(getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST(EventLines, ALineIsAnEventOnlyWithItsIdentityAndTheRestGoesToData) {
    struct Case {
        std::string line, why;
    };
    // An empty id is treated like a missing one. "seq" must be a JSON integer: the string "1" and
    // the number 1.5 are both turned down.
    const std::vector<Case> refused = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"session":"s","seq":1,"at":"t","name":"n"})", "no text \"id\""},
        {R"({"id":"","session":"s","seq":1,"at":"t","name":"n"})", "no text \"id\""},
        {R"({"id":"s-1","session":"s","seq":"1","at":"t","name":"n"})", "no integer \"seq\""},
        {R"({"id":"s-1","session":"s","seq":1.5,"at":"t","name":"n"})", "no integer \"seq\""},
        {R"({"id":"s-1","session":"s","seq":1,"at":"t"})", "no text \"name\""},
    };
    for (const Case& c : refused) {
        std::string why;
        EXPECT_FALSE(ParseEventLine(c.line, why)) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
    std::string why;
    auto row = ParseEventLine(
        R"({"id":"s-7","session":"s","seq":7,"at":"t","name":"ad_fill","ok":true,"page":"x"})", why);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, "s-7");
    EXPECT_EQ(row->seq, 7);
    EXPECT_EQ(row->data, R"({"ok":true,"page":"x"})");
}

TEST(EventDialect, OneQueryBecomesEachEnginesSql) {
    const Dialect sqlite{Dialect::Engine::Sqlite}, clickhouse{Dialect::Engine::ClickHouse};
    // The query nests its markers: $NEXT wraps $DAY and $PCT wraps $N, so the inner expression has
    // to be rendered as part of the outer one. The key in $N(ms) becomes a JSON path for SQLite
    // and a plain string argument for ClickHouse.
    const std::string q =
        "SELECT $S(page), $N(value), $B(ok), $DAY(at), $NEXT($DAY(at)), $PCT(0.95, $N(ms)) FROM $E";
    EXPECT_EQ(sqlite.Render(q),
              "SELECT json_extract(data, '$.page'), CAST(json_extract(data, '$.value') AS REAL), "
              "json_extract(data, '$.ok'), substr(at, 1, 10), date(substr(at, 1, 10), '+1 day'), "
              "quantile_exact(0.95, CAST(json_extract(data, '$.ms') AS REAL)) FROM events");
    EXPECT_EQ(
        clickhouse.Render(q),
        "SELECT visitParamExtractString(data, 'page'), visitParamExtractFloat(data, 'value'), "
        "visitParamExtractBool(data, 'ok'), substr(at, 1, 10), toString(toDate(substr(at, 1, 10)) + 1), "
        "quantileExact(0.95)(visitParamExtractFloat(data, 'ms')) FROM events FINAL");
    // A key is a plain name: no quote can leave the string it is put in.
    EXPECT_THROW(sqlite.Render("SELECT $S(a') FROM $E"), std::runtime_error);
    EXPECT_THROW(sqlite.Render("SELECT $X(a)"), std::runtime_error);
}

TEST_F(EventsServer, AnEventSentTwiceIsKeptOnceAndBadLinesAreCountedNotStored) {
    auto store = OpenSqliteEvents((dir / "events.db").string());
    const std::string batch = Line("s", 1, "session_start") + "garbage\n" + Line("s", 2, "race_start");
    IngestResult r = store->Ingest(batch);
    EXPECT_EQ(r.received, 3u);
    EXPECT_EQ(r.rejected, 1u);
    EXPECT_EQ(r.firstRejection, "not a JSON object");
    EXPECT_TRUE(r.error.empty());
    // The repeated lines carry the ids s-1 and s-2 again, so just s-3 is new and each of the three
    // names still counts 1. The garbage line neither sets error nor keeps its neighbours out.
    r = store->Ingest(batch + Line("s", 3, "race_end"));  // the device never heard the first answer
    EXPECT_TRUE(r.error.empty());
    const Table t = store->Query("SELECT name, count(*) AS n FROM $E GROUP BY name ORDER BY name");
    ASSERT_EQ(t.rows.size(), 3u);
    for (const auto& row : t.rows) EXPECT_EQ(row[1], 1) << row[0];
}

TEST_F(EventsServer, TheExactQuantileIsTheValueAtRankFloorPTimesN) {
    auto store = OpenSqliteEvents((dir / "events.db").string());
    std::string batch;
    for (int i = 1; i <= 4; ++i) batch += Line("s", i, "ad_fill", {{"ms", i * 100}, {"ok", true}});
    store->Ingest(batch);
    // As ClickHouse's quantileExact: of 100, 200, 300, 400 the median is 300 and p95 400.
    const Table t = store->Query(
        "SELECT $PCT(0.5, $N(ms)) AS m, $PCT(0.95, $N(ms)) AS p, $PCT(1, $N(ms)) AS top "
        "FROM $E WHERE $B(ok) = 1");
    ASSERT_EQ(t.rows.size(), 1u);
    // The rank counts from 0 in the sorted values: 0.5 * 4 = 2 gives 300, and 0.95 * 4 = 3.8 is
    // cut to 3 and gives 400. For 1 the product is 4, one past the end, and the last value is
    // taken.
    EXPECT_EQ(t.rows[0][0], 300.0);
    EXPECT_EQ(t.rows[0][1], 400.0);
    EXPECT_EQ(t.rows[0][2], 400.0);
}

TEST_F(EventsServer, TheDashboardsCountPlayersSessionsRetentionAndCoins) {
    auto store = OpenSqliteEvents((dir / "events.db").string());
    auto at = [](const std::string& day) { return json{{"at", day + "T10:00:00.000Z"}}; };
    std::string batch;
    // a: day 1 and day 2 (back on day 1); b: day 1 only; c: day 2.
    batch += Line("a1", 1, "session_start", at("2026-12-01"));
    batch += Line("a1", 2, "consent", json{{"choice", "accept"}, {"at", "2026-12-01T10:00:01.000Z"}});
    batch += Line("a1", 3, "coins_earned",
                  json{{"source", "race"}, {"amount", 300}, {"at", "2026-12-01T10:01:00.000Z"}});
    batch += Line("b1", 1, "session_start", at("2026-12-01"));
    batch += Line("b1", 2, "consent", json{{"choice", "guest"}, {"at", "2026-12-01T10:00:01.000Z"}});
    batch += Line("c1", 1, "session_start", at("2026-12-02"));
    // a's second session: another session id, the same player.
    json again = at("2026-12-02");
    again["player"] = "p-a1";
    batch += Line("a2", 1, "session_start", again);
    store->Ingest(batch);
    const json d = RunDashboards(*store);
    // Looks a chart up by its id; an unknown id gives a null value, which equals none of the
    // expected arrays.
    auto rows = [&](const std::string& id) {
        for (const auto& c : d["charts"])
            if (c["id"] == id) return c["rows"];
        return json();
    };
    EXPECT_EQ(rows("sessions"), json::parse(R"([["2026-12-01",2],["2026-12-02",2]])"));
    // Player p-a1 opens a session on both days but is new only on the first, so the second day has
    // c alone.
    EXPECT_EQ(rows("new_players"), json::parse(R"([["2026-12-01",2],["2026-12-02",1]])"));
    EXPECT_EQ(rows("consent"), json::parse(R"([["2026-12-01",2,0.5]])"));
    // Of the two players new on the first day one came back the next day, 1 / 2 = 0.5; c has no
    // later session, so 0.
    EXPECT_EQ(rows("retention"), json::parse(R"([["2026-12-01",2,0.5],["2026-12-02",1,0]])"));
    EXPECT_EQ(rows("earned"), json::parse(R"([["race",1,300]])"));
    // The funnel counts players, not sessions: four sessions were started, by three players. The
    // guest's consent does not count as accepted, which leaves one.
    EXPECT_EQ(rows("funnel")[0], json::parse(R"(["session start",3])"));
    EXPECT_EQ(rows("funnel")[1], json::parse(R"(["terms accepted",1])"));
}

}  // namespace
