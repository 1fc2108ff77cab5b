/*
 * Answers the events' HTTP routes and turns a fixed table of SQL queries into charts. A posted
 * batch goes straight to the store's Ingest, whose result decides the answer and the log line,
 * while two counters shared by the handlers keep the totals. For the figures, RunDashboards sends
 * each query of kCharts through the store, evens out the numbers and returns JSON that the script
 * held here as text draws in the browser. Serve hands out the page, its style and its scripts from
 * string constants. The store given to MountEvents must outlive the handlers.
 */
#include "tools/events/dashboards.h"

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

namespace rl::events {

// Must end in a zero byte, since Serve passes it on as a plain C string with no length.
extern const char kChartJs[];  // Chart.js, as Debian ships it (generated at build time)

namespace {

using json = nlohmann::json;

// The players who started a session, each with the day of their first one.
#define REDLINE_FIRST_DAYS \
    "(SELECT $S(player) AS p, min($DAY(at)) AS d0 FROM $E WHERE name = 'session_start' GROUP BY p)"

// Each entry is id, title, kind, plot and SQL. The names in plot must be column aliases of the
// query, because the script draws only numeric columns listed there; a drawn column with rate or
// retention in its name gets an axis fixed to 0 to 1. For latency, median_ms and p95_ms become
// bars, network and page join into the label, and fills, numeric but not listed, makes the script
// add a table under the bars. The $ words are for Dialect::Render, which throws on one it does not
// know.
const std::vector<Chart> kCharts = {
    {"sessions", "Sessions per day", "line", "sessions",
     "SELECT $DAY(at) AS day, count(*) AS sessions FROM $E WHERE name = 'session_start' "
     "GROUP BY day ORDER BY day"},
    {"new_players", "New players per day", "line", "new_players",
     "SELECT d0 AS day, count(*) AS new_players FROM " REDLINE_FIRST_DAYS " GROUP BY d0 ORDER BY d0"},
    // Signing in on the consent page accepts the terms too.
    {"consent", "Consent rate per day (answers that accept the terms)", "line", "consent_rate",
     "SELECT $DAY(at) AS day, count(*) AS answers, "
     "round(1.0 * sum(CASE WHEN $S(choice) IN ('accept', 'signin') THEN 1 ELSE 0 END) / count(*), 4) AS "
     "consent_rate "
     "FROM $E WHERE name = 'consent' GROUP BY day ORDER BY day"},
    // A new player of day D is back on day 1 when a session of theirs starts on D + 1.
    {"retention", "D1 retention by the day of the first session", "line", "d1_retention",
     "SELECT d0 AS day, count(*) AS new_players, "
     "round(1.0 * sum(CASE WHEN (p || '|' || $NEXT(d0)) IN "
     "(SELECT $S(player) || '|' || $DAY(at) FROM $E WHERE name = 'session_start') THEN 1 ELSE 0 END) "
     "/ count(*), 4) AS d1_retention "
     "FROM " REDLINE_FIRST_DAYS " GROUP BY d0 ORDER BY d0"},
    {"funnel", "Funnel: players from the first session to the first win and the first purchase", "bar",
     "players",
     "SELECT step, players FROM ("
     "SELECT 1 AS n, 'session start' AS step, count(DISTINCT $S(player)) AS players FROM $E "
     "WHERE name = 'session_start' "
     "UNION ALL SELECT 2 AS n, 'terms accepted' AS step, count(DISTINCT $S(player)) AS players FROM $E "
     "WHERE name = 'consent' AND $S(choice) IN ('accept', 'signin') "
     "UNION ALL SELECT 3 AS n, 'first race' AS step, count(DISTINCT $S(player)) AS players FROM $E "
     "WHERE name = 'race_start' "
     "UNION ALL SELECT 4 AS n, 'first win' AS step, count(DISTINCT $S(player)) AS players FROM $E "
     "WHERE name = 'race_end' AND $S(result) = 'win' "
     "UNION ALL SELECT 5 AS n, 'first purchase' AS step, count(DISTINCT $S(player)) AS players FROM $E "
     "WHERE name = 'coins_spent') ORDER BY n"},
    {"earned", "Coins earned by source", "bar", "coins",
     "SELECT $S(source) AS source, count(*) AS times, sum($N(amount)) AS coins FROM $E "
     "WHERE name = 'coins_earned' GROUP BY source ORDER BY source"},
    {"spent", "Coins spent by item", "bar", "coins",
     "SELECT $S(item) AS item, count(*) AS times, sum($N(amount)) AS coins FROM $E "
     "WHERE name = 'coins_spent' GROUP BY item ORDER BY item"},
    {"ads", "Ads per network and page", "table", "",
     "SELECT $S(network) AS network, $S(page) AS page, "
     "sum(CASE WHEN name = 'ad_request' THEN 1 ELSE 0 END) AS requests, "
     "sum(CASE WHEN name = 'ad_fill' AND $B(ok) = 1 THEN 1 ELSE 0 END) AS fills, "
     "CASE WHEN sum(CASE WHEN name = 'ad_fill' THEN 1 ELSE 0 END) = 0 THEN 0 ELSE "
     "round(1.0 * sum(CASE WHEN name = 'ad_fill' AND $B(ok) = 1 THEN 1 ELSE 0 END) / "
     "sum(CASE WHEN name = 'ad_fill' THEN 1 ELSE 0 END), 4) END AS fill_rate, "
     "sum(CASE WHEN name = 'ad_show' THEN 1 ELSE 0 END) AS shows, "
     "sum(CASE WHEN name = 'ad_reward' THEN 1 ELSE 0 END) AS rewards, "
     "round(sum(CASE WHEN name = 'ad_revenue' THEN $N(value) ELSE 0 END), 6) AS revenue "
     "FROM $E WHERE name IN ('ad_request', 'ad_fill', 'ad_show', 'ad_reward', 'ad_revenue') "
     "GROUP BY network, page ORDER BY network, page"},
    {"latency", "Fill latency per network and page (ms, filled requests)", "bar", "median_ms,p95_ms",
     "SELECT $S(network) AS network, $S(page) AS page, count(*) AS fills, "
     "$PCT(0.5, $N(latency_ms)) AS median_ms, $PCT(0.95, $N(latency_ms)) AS p95_ms "
     "FROM $E WHERE name = 'ad_fill' AND $B(ok) = 1 GROUP BY network, page ORDER BY network, page"},
};

#undef REDLINE_FIRST_DAYS

// Brings a cell to one form whichever engine gave it: text and null pass unchanged, and numbers
// are rounded, so 0.12345678 becomes 0.123457.
json Rounded(const json& v) {
    if (!v.is_number()) return v;
    const double d = v.get<double>();
    const double r = std::round(d * 1e6) / 1e6;
    // A whole result is stored as an integer, so a sum that one engine returns as 12.0 and the
    // other as 12 prints the same. The bound keeps the cast within int64 and below 2^53, up to
    // which a double holds each whole number exactly.
    if (r == std::trunc(r) && std::fabs(r) < 9e15) return static_cast<std::int64_t>(r);
    return r;
}

// The order of the scripts matters: chart.js defines Chart, dashboards.js defines
// RedlineDashboards, which draws with it, and page.js then starts the loading. The ids charts and
// engine are looked up by page.js, so they must change together with it.
constexpr const char* kPage = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Redline: what players and ads did</title>
<link rel="stylesheet" href="/dashboards/dashboards.css">
</head><body class="rl-dashboards-page">
<header><h1>Redline: what players and ads did</h1> <span id="engine"></span></header>
<main id="charts" class="rl-dashboards"></main>
<script src="/dashboards/chart.js"></script>
<script src="/dashboards/dashboards.js"></script>
<script src="/dashboards/page.js"></script>
</body></html>
)html";

// Scoped to .rl-dashboards, so that the console's page can hold the charts beside its own styles.
constexpr const char* kCss = R"css(
body.rl-dashboards-page { font-family: "DejaVu Sans", sans-serif; margin: 0; background: #12151c; color: #e8eaf0; }
body.rl-dashboards-page > header { padding: 14px 24px; background: #1c2130; border-bottom: 2px solid #d8342c; }
body.rl-dashboards-page > header h1 { margin: 0; font-size: 20px; display: inline; }
body.rl-dashboards-page > header span { color: #9aa3b8; font-size: 13px; margin-left: 8px; }
.rl-dashboards { display: grid; grid-template-columns: repeat(auto-fill, minmax(560px, 1fr)); gap: 16px; padding: 16px;
  background: #12151c; color: #e8eaf0; font-family: "DejaVu Sans", sans-serif; }
.rl-dashboards section { background: #1c2130; border-radius: 8px; padding: 12px 16px; }
.rl-dashboards section.wide { grid-column: 1 / -1; }
.rl-dashboards h2 { font-size: 15px; margin: 0 0 8px; color: #f3c04a; }
.rl-dashboards table { border-collapse: collapse; width: 100%; font-size: 13px; }
.rl-dashboards th, .rl-dashboards td { padding: 4px 8px; border-bottom: 1px solid #2c3346; text-align: right; }
.rl-dashboards th.text, .rl-dashboards td.text { text-align: left; }
.rl-dashboards details { margin-top: 6px; font-size: 11px; color: #9aa3b8; }
.rl-dashboards pre { white-space: pre-wrap; }
.rl-dashboards .empty { color: #9aa3b8; font-style: italic; }
)css";

// RedlineDashboards.draw(root, data): a section for each chart of /dashboards/data. Every text from
// the events (a page's name, a source) is set as text, never as markup.
constexpr const char* kJs = R"js("use strict";
const RedlineDashboards = (() => {
  const palette = ['#d8342c', '#f3c04a', '#4aa3f3', '#5ad17a', '#b07af3', '#f37ad8', '#7ae0f3'];
  function node(tag, cls, text) {
    const n = document.createElement(tag);
    if (cls) n.className = cls;
    if (text !== undefined) n.textContent = String(text);
    return n;
  }
  function numericColumns(c) {
    return c.columns.map((n, i) => i).filter(i => c.rows.length && c.rows.every(r => typeof r[i] === 'number'));
  }
  function labels(c, nums) {
    const text = c.columns.map((n, i) => i).filter(i => !nums.includes(i));
    return c.rows.map(r => text.map(i => r[i]).join(' / '));
  }
  function table(c) {
    const nums = numericColumns(c);
    const t = node('table'), head = node('tr');
    c.columns.forEach((n, i) => head.append(node('th', nums.includes(i) ? '' : 'text', n)));
    t.append(head);
    for (const r of c.rows) {
      const tr = node('tr');
      r.forEach((v, i) => tr.append(node('td', nums.includes(i) ? '' : 'text', v)));
      t.append(tr);
    }
    return t;
  }
  function chart(c) {
    const s = node('section');
    s.id = 'chart-' + c.id;
    s.dataset.rows = String(c.rows.length);
    if (c.kind === 'table') s.className = 'wide';
    s.append(node('h2', '', c.title));
    if (!c.rows.length) {
      s.append(node('p', 'empty', 'no events yet'));
    } else if (c.kind === 'table') {
      s.append(table(c));
    } else {
      const canvas = node('canvas');
      canvas.height = 120;
      s.append(canvas);
      const plot = c.plot.split(',');
      const nums = numericColumns(c);
      const drawn = nums.filter(i => plot.includes(c.columns[i]));
      const rates = drawn.filter(i => /rate|retention/.test(c.columns[i]));
      const datasets = drawn.map((i, k) => ({
        label: c.columns[i], data: c.rows.map(r => r[i]), yAxisID: rates.includes(i) ? 'rate' : 'y',
        borderColor: palette[k % palette.length], backgroundColor: palette[k % palette.length], tension: 0.2
      }));
      const scales = { y: { beginAtZero: true, display: rates.length < drawn.length } };
      if (rates.length) scales.rate = { axis: 'y', min: 0, max: 1, position: rates.length < drawn.length ? 'right' : 'left' };
      new Chart(canvas, { type: c.kind, data: { labels: labels(c, nums), datasets }, options: { scales } });
      if (nums.some(i => !drawn.includes(i)) && c.kind === 'bar') s.append(table(c));
    }
    const d = node('details');
    d.append(node('summary', '', 'SQL'), node('pre', '', c.sql));
    s.append(d);
    return s;
  }
  function draw(root, data) {
    Chart.defaults.color = '#c9cfdd';
    Chart.defaults.borderColor = '#2c3346';
    Chart.defaults.animation = false;
    root.replaceChildren(...data.charts.map(chart));
    root.dataset.ready = 'true';
  }
  async function load(root) {
    const r = await fetch('/dashboards/data');
    const data = await r.json();
    if (!r.ok) {
      root.replaceChildren(node('p', 'empty', data.error || 'the dashboards cannot be read'));
      return data;
    }
    draw(root, data);
    return data;
  }
  return { draw, load };
})();
)js";

// Kept apart from the drawing code so that another page can load dashboards.js without this
// start-up, which expects the elements of kPage. load hands back the parsed reply on an error
// status too; that reply has no engine field, so the header then shows no engine.
constexpr const char* kPageJs = R"js("use strict";
RedlineDashboards.load(document.getElementById('charts')).then(d => {
  document.getElementById('engine').textContent = d.engine || '';
});
)js";

void Serve(httplib::Response& res, const char* body, const char* type) {
    res.set_content(body, type);
    // The policy allows scripts and styles from the same origin only and no inline ones, which is
    // why even the few lines of page.js have a route of their own; an inline script added to kPage
    // would not run. connect-src lets the script fetch /dashboards/data, and frame-ancestors keeps
    // the page out of frames.
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                   "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    // A browser may keep a copy but has to ask the server before using it, so a newly built script
    // is not hidden behind an old one.
    res.set_header("Cache-Control", "no-cache");
}

}  // namespace

const std::vector<Chart>& Charts() {
    return kCharts;
}

// Runs the queries one after another in the order of kCharts, which is also the order of the
// sections on the page. Each is a separate read, so events stored in between can show in a later
// chart and not in an earlier one. A failing query throws out of here, and no partial result is
// returned.
json RunDashboards(EventStore& store) {
    json out{{"engine", store.Describe()}, {"charts", json::array()}};
    for (const Chart& c : kCharts) {
        const Table t = store.Query(c.sql);
        json rows = json::array();
        for (const auto& row : t.rows) {
            json r = json::array();
            for (const auto& v : row) r.push_back(Rounded(v));
            rows.push_back(std::move(r));
        }
        // The SQL is sent as rendered for the store's engine, so the text shown under a chart has
        // no placeholders left.
        out["charts"].push_back({{"id", c.id},
                                 {"title", c.title},
                                 {"kind", c.kind},
                                 {"plot", c.plot},
                                 {"sql", store.dialect().Render(c.sql)},
                                 {"columns", t.columns},
                                 {"rows", std::move(rows)}});
    }
    return out;
}

std::string DashboardsPage() {
    return kPage;
}

// The handlers hold the store by reference and can run on several threads at once, so the store
// must do its own locking and live as long as the server answers requests.
void MountEvents(httplib::Server& server, EventStore& store) {
    struct Counts {
        // Atomic because httplib handles requests on a pool of threads.
        std::atomic<long long> requests{0}, lines{0};
    };
    // Shared ownership, since the handlers outlive this call: each lambda that counts holds a copy
    // of the pointer.
    auto counts = std::make_shared<Counts>();
    server.Get("/events/stats", [counts](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            json{{"requests", counts->requests.load()}, {"lines", counts->lines.load()}}.dump() + "\n",
            "application/json");
    });
    server.Post("/events", [&store, counts](const httplib::Request& req, httplib::Response& res) {
        // Counted before the store is asked, so batches that fail are in the total. Their lines
        // are too, as the store fills in received even when it cannot store them.
        ++counts->requests;
        const IngestResult r = store.Ingest(req.body);
        counts->lines += static_cast<long long>(r.received);
        if (!r.error.empty()) {
            std::fprintf(stderr, "events: a batch of %zu lines is not stored: %s\n", r.received,
                         r.error.c_str());
            res.status = 503;
            res.set_content(json{{"error", r.error}}.dump() + "\n", "application/json");
            return;
        }
        // Bad lines do not fail the batch. With 10 lines of which 2 are no events, the other 8 go
        // to the store and the answer is 200 with received 10 and rejected 2; an error status
        // would have the device send the same bad lines again.
        if (r.rejected > 0)
            std::fprintf(stderr, "events: %zu of %zu lines are no events (%s)\n", r.rejected, r.received,
                         r.firstRejection.c_str());
        res.set_content(json{{"received", r.received}, {"rejected", r.rejected}}.dump() + "\n",
                        "application/json");
    });
    server.Get("/dashboards", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, kPage, "text/html; charset=utf-8");
    });
    server.Get("/dashboards/chart.js", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, kChartJs, "text/javascript");
    });
    server.Get("/dashboards/dashboards.js",
               [](const httplib::Request&, httplib::Response& res) { Serve(res, kJs, "text/javascript"); });
    server.Get("/dashboards/page.js", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, kPageJs, "text/javascript");
    });
    server.Get("/dashboards/dashboards.css",
               [](const httplib::Request&, httplib::Response& res) { Serve(res, kCss, "text/css"); });
    server.Get("/dashboards/data", [&store](const httplib::Request&, httplib::Response& res) {
        // The store reports a failed query by throwing. Caught here, it becomes a JSON error,
        // since the script parses the body as JSON before it looks at the status.
        try {
            res.set_content(RunDashboards(store).dump() + "\n", "application/json");
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(json{{"error", e.what()}}.dump() + "\n", "application/json");
        }
    });
}

}  // namespace rl::events
