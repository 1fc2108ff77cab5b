// The dashboards tab: the charts of the games' analytics events (sessions, new players, consent,
// retention, the funnel, coins, ads), drawn by the events server's own script from /dashboards/data.
"use strict";
(() => {
  const { el } = RL;
  const ui = {};
  RL.tab({
    id: "dashboards", title: "Dashboards",
    mount(panel) {
      ui.charts = el("div", { id: "dashboards", class: "rl-dashboards" });
      panel.append(el("p", { class: "muted" }, "What the players and the ads did, from the events the games send to POST /events. ",
        el("a", { href: "/dashboards" }, "The dashboards on a page of their own")), ui.charts);
    },
    show: () => RedlineDashboards.load(ui.charts),
  });
})();
