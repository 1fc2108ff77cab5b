// The versions tab: every published version, newest first; the diff of any two, field by field;
// rollback (an old version's text published as a new version).
"use strict";
(() => {
  const { el, api } = RL;
  const ui = {};
  let versions = [];

  function option(v, selected) {
    return el("option", { value: v.version, selected }, "version " + v.version + (v.note ? " \u2014 " + v.note : ""));
  }

  async function rollback(v) {
    const r = await api("POST", "/api/rollback", { version: v.version });
    if (r.status !== 200) return RL.status("rollback refused: " + (r.body && r.body.error || r.status), true);
    RL.status("version " + v.version + " published again as version " + r.body.version);
    await load();
    if (RL.reloadConfig) RL.reloadConfig();
  }

  async function diff() {
    const a = ui.a.value, b = ui.b.value;
    const r = await api("GET", "/api/diff?a=" + encodeURIComponent(a) + "&b=" + encodeURIComponent(b));
    if (r.status !== 200) return RL.status("diff: " + (r.body && r.body.error || r.status), true);
    const cell = v => el("td", { class: "mono" }, v === null ? el("span", { class: "muted" }, "(none)") : v);
    ui.diff.replaceChildren(r.body.length === 0
      ? el("p", { class: "muted" }, "versions " + a + " and " + b + " have the same text")
      : el("table", { id: "diff-table" },
          el("thead", {}, el("tr", {}, el("th", {}, "field"), el("th", {}, "version " + a), el("th", {}, "version " + b))),
          el("tbody", {}, r.body.map(c => el("tr", { "data-field": c.field }, el("td", {}, c.field), cell(c.a), cell(c.b))))));
  }

  async function load() {
    const r = await api("GET", "/api/versions");
    versions = r.status === 200 ? r.body : [];
    const newest = versions[0] && versions[0].version;
    ui.list.replaceChildren(el("table", { id: "versions-table" },
      el("thead", {}, el("tr", {}, ["version", "published (UTC)", "note", "ETag", ""].map(h => el("th", {}, h)))),
      el("tbody", {}, versions.map(v => el("tr", { "data-version": v.version },
        el("td", {}, String(v.version), v.version === newest ? el("span", { class: "ok" }, " current") : ""),
        el("td", {}, v.at), el("td", {}, v.note), el("td", { class: "mono" }, v.etag),
        el("td", {}, v.version === newest ? "" : el("button", { class: "small", type: "button", "data-rollback": v.version, onclick: () => rollback(v) }, "roll back to this")))))));
    ui.a.replaceChildren(...versions.map((v, i) => option(v, i === 1)));
    ui.b.replaceChildren(...versions.map((v, i) => option(v, i === 0)));
  }

  RL.tab({
    id: "versions", title: "Versions",
    mount(panel) {
      ui.list = el("div", {});
      ui.a = el("select", { id: "diff-a", name: "a" });
      ui.b = el("select", { id: "diff-b", name: "b" });
      ui.diff = el("div", { id: "diff" });
      panel.append(
        el("div", { class: "card" }, el("h2", {}, "Published versions"), ui.list),
        el("div", { class: "card" }, el("h2", {}, "Differences, field by field"),
          el("div", { class: "row" }, el("label", {}, "from ", ui.a), el("label", {}, "to ", ui.b),
            el("button", { id: "diff-run", type: "button", onclick: diff }, "Show the differences")),
          ui.diff));
    },
    show: load,
  });
  RL.on("app", load);
  RL.on("published", load);
})();
