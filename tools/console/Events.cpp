// The games' analytics events on the console: POST /events into the table `events` of console.db
// (or the ClickHouse store the settings name), and the dashboards over them (the page's Dashboards
// tab draws /dashboards/data). The routes are the dev server's own (tools/events/dashboards.h).
#include "tools/console/ConsoleApp.h"
#include "tools/events/dashboards.h"

namespace rl::console {

void RegisterEvents(ConsoleApp& app) {
    rl::events::MountEvents(app.http(), app.events());
}

}  // namespace rl::console
