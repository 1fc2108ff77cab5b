#pragma once
// The maker's dashboards over the event store, and the routes a server mounts for the events:
//   POST /events           a device's batch: JSON lines (gzip-compressed or not), each stored once by
//                          its id; 200 {"received", "rejected"} once stored, 400 for a body that is
//                          not text, 503 when the store cannot take it (the device sends it again)
//   GET  /events/stats     {"requests", "lines"}: the POSTs and lines received since the start
//   GET  /dashboards       the one page of charts (its script, style and Chart.js under /dashboards/:
//                          dashboards.js draws them into any page, as the console's does)
//   GET  /dashboards/data  every chart's figures as JSON {engine, charts: [{id, title, kind, sql,
//                          columns, rows}]}
// Each chart is one query, written once in the store's dialect placeholders, so SQLite and
// ClickHouse answer the same question with the same figures.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/events/event_store.h"

namespace httplib {
class Server;
}

namespace rl::events {

struct Chart {
    const char* id;
    const char* title;
    const char* kind;  // "line" (by day), "bar", "table"
    const char* plot;  // the columns drawn, comma-separated (the rest are shown beside them)
    const char* sql;
};

const std::vector<Chart>& Charts();

// Every chart's answer; numbers rounded to 6 decimals so that the engines' float sums compare.
nlohmann::json RunDashboards(EventStore& store);

std::string DashboardsPage();

// The host sets its own limit of a request's size (a device's batch is at most 500 events).
void MountEvents(httplib::Server& server, EventStore& store);

}  // namespace rl::events
