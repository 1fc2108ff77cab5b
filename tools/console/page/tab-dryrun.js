// The dry-run tab: the decision the game's placement controller would make for one page request,
// made by the controller's own code in the console, step by step. It runs on the text being edited
// when there is one, else on the current version.
"use strict";
(() => {
  const { el, api } = RL;
  const PAGES = ["menu", "settings", "levelSel", "upgrade", "store", "modeSel", "levelCom", "levelFail", "paused", "gameWin", "loading", "other", "Null"];
  const ui = {};

  function fillInput(name) {
    const number = el("input", { type: "number", min: 0, max: 1, step: 0.1, value: 1, id: "fill-" + name, name: "fill-" + name });
    const absent = el("input", { type: "checkbox", id: "absent-" + name, name: "absent-" + name });
    ui[name] = { number, absent };
    return el("div", { class: "field" }, el("label", { for: "fill-" + name }, name + " fill"),
      el("div", { class: "row" }, number, el("label", {}, absent, " no adapter")));
  }

  async function run() {
    const fills = {};
    for (const n of ["google", "unity", "facebook"])
      fills[n] = ui[n].absent.checked ? "absent" : Number(ui[n].number.value);
    const body = { page: ui.page.value, appVersion: ui.version.value, platform: ui.platform.value, fills };
    if (ui.at.value !== "") body.at = Number(ui.at.value);
    if (RL.state.draft !== null) body.text = RL.state.draft;
    ui.result.replaceChildren(el("p", { class: "muted" }, "running\u2026"));
    const r = await api("POST", "/api/dryrun", body);
    if (r.status !== 200) {
      ui.result.replaceChildren(el("p", { class: "bad" }, (r.body && r.body.error) || "the dry run failed (" + r.status + ")"));
      return;
    }
    ui.result.replaceChildren(
      el("div", { class: "decision", id: "decision" }, r.body.decision),
      el("p", { class: "muted" }, RL.state.draft !== null ? "on the text being edited (not published)" : "on the current version"),
      el("ol", { class: "steps", id: "steps" }, r.body.steps.map(s => el("li", {}, el("span", { class: "t" }, "t=" + Number(s.t).toFixed(2)), s.text))));
  }

  RL.tab({
    id: "dryrun", title: "Dry run",
    mount(panel) {
      ui.page = el("select", { id: "dry-page", name: "page" }, PAGES.map(p => el("option", { value: p, selected: p === "levelCom" }, p)));
      ui.version = el("input", { type: "text", id: "dry-version", name: "appVersion", value: "" });
      ui.platform = el("input", { type: "text", id: "dry-platform", name: "platform", value: "Android OS 10 / API-29 (QP1A.190711.020)" });
      ui.at = el("input", { type: "number", min: 0, max: 3600, id: "dry-at", name: "at", placeholder: "past every interval" });
      ui.result = el("div", { id: "dry-result" });
      panel.append(el("div", { class: "columns" },
        el("div", { class: "card" }, el("h2", {}, "The request"),
          el("div", { class: "field" }, el("label", { for: "dry-page" }, "page"), ui.page),
          el("div", { class: "field" }, el("label", { for: "dry-version" }, "app version"), ui.version),
          el("div", { class: "field" }, el("label", { for: "dry-platform" }, "platform"), ui.platform),
          fillInput("google"), fillInput("unity"), fillInput("facebook"),
          el("div", { class: "field" }, el("label", { for: "dry-at" }, "seconds after start"), ui.at),
          el("div", { class: "row" }, el("button", { class: "primary", id: "dry-run", type: "button", onclick: run }, "Dry run"))),
        el("div", { class: "card" }, el("h2", {}, "What the placement controller does"), ui.result)));
    },
    show() { if (!ui.version.value) ui.version.value = RL.state.appVersion; },
  });
})();
