// The event store on ClickHouse (Debian's clickhouse-server, started here on a loopback port in a
// folder of the test's) against the default SQLite one: 100,000 events of 100 simulated players sent
// to a dev server on each, and every dashboard's figures compared.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>

#include "tests/e2e/harness.h"
#include "tests/support/clickhouse.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

int Load(const testsupport::DevServer& server, const std::string& extra) {
    const std::string cmd = std::string(REDLINE_BINARY_DIR) + "/redline-eventload --url " +
                            server.Url("/events") + " " + extra + " >/dev/null";
    return std::system(cmd.c_str());
}

json Dashboards(const testsupport::DevServer& server) {
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(120, 0);
    auto res = c.Get("/dashboards/data");
    return res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
}

}  // namespace

TEST(EventsClickHouse, TheDashboardsGiveTheSameFiguresOnClickHouseAsOnSqlite) {
    testsupport::ClickHouse clickhouse;
    std::string why;
    ASSERT_TRUE(clickhouse.Start(TempDir("clickhouse"), why)) << why;
    testsupport::DevServer onSqlite, onClickHouse;
    ASSERT_TRUE(onSqlite.Start(TempDir("sqlite-root")));
    ASSERT_TRUE(
        onClickHouse.Start(TempDir("clickhouse-root"), {"--events", "clickhouse=" + clickhouse.Url("game")}));
    for (const auto* server : {&onSqlite, &onClickHouse}) {
        ASSERT_EQ(Load(*server, "--players 100 --events 100000 --seed 11"), 0);
        // A batch that comes twice (a device that never heard the first answer) counts once.
        ASSERT_EQ(Load(*server, "--players 10 --events 1000 --seed 12"), 0);
        ASSERT_EQ(Load(*server, "--players 10 --events 1000 --seed 12"), 0);
    }
    EXPECT_EQ(clickhouse.Query("SELECT count() FROM game.events FINAL"), "101000\n");
    EXPECT_EQ(clickhouse.Query("SHOW CREATE TABLE game.events").find("MergeTree") != std::string::npos, true);

    const json a = Dashboards(onSqlite), b = Dashboards(onClickHouse);
    ASSERT_TRUE(a.contains("charts")) << a.dump();
    ASSERT_TRUE(b.contains("charts")) << b.dump();
    ASSERT_EQ(a["charts"].size(), b["charts"].size());
    for (std::size_t i = 0; i < a["charts"].size(); ++i) {
        const json& x = a["charts"][i];
        const json& y = b["charts"][i];
        SCOPED_TRACE(x["id"].get<std::string>());
        EXPECT_FALSE(x["rows"].empty()) << "the load fills every chart";
        EXPECT_EQ(x["columns"], y["columns"]);
        EXPECT_EQ(x["rows"], y["rows"]);
    }
    // The figures themselves: every simulated player started a session, and the funnel narrows.
    const json& funnel = a["charts"][4];
    ASSERT_EQ(funnel["id"], "funnel");
    EXPECT_EQ(funnel["rows"][0][1], 110);
    for (std::size_t i = 1; i < funnel["rows"].size(); ++i)
        EXPECT_LE(funnel["rows"][i][1].get<int>(), funnel["rows"][0][1].get<int>());
}
