// The promotion tab: every catalogue record with the pictures the game would fetch for it, by the
// promotion components' own file-name rules, each looked up in the console's picture folder; a
// missing or oversized picture is flagged.
"use strict";
(() => {
  const { el, api } = RL;
  const ui = {};

  function picture(p) {
    const ok = p.problem === null;
    return el("div", { class: "picture", "data-name": p.name },
      el("div", {}, el("strong", {}, p.role)),
      el("div", { class: "name" }, p.name),
      ok ? el("img", { src: "/" + encodeURI(p.name).replace(/[?#]/g, encodeURIComponent), alt: p.role + " picture " + p.name, loading: "lazy" }) : "",
      el("div", { class: ok ? "ok" : "bad" }, ok ? p.format + " " + p.width + "\u00d7" + p.height + ", " + p.bytes + " bytes" : p.problem));
  }

  async function load() {
    const body = RL.state.draft !== null ? { text: RL.state.draft } : undefined;
    const r = body ? await api("POST", "/api/preview", body) : await api("GET", "/api/preview");
    if (r.status !== 200) {
      ui.list.replaceChildren(el("p", { class: "muted" }, (r.body && r.body.error) || "no preview"));
      return;
    }
    ui.list.replaceChildren(...r.body.map(rec => el("div", { class: "card", "data-record": rec.record },
      el("h2", {}, rec.record, " \u00b7 ", rec.appId || el("span", { class: "muted" }, "(no picture key)"),
        el("span", { class: rec.showAds ? "ok" : "muted" }, rec.showAds ? "  shown" : "  not shown")),
      el("div", { class: "muted" }, rec.url),
      el("div", { class: "pictures" }, rec.pictures.map(picture)))));
  }

  RL.tab({
    id: "promo", title: "Promotion preview",
    mount(panel) {
      ui.list = el("div", { id: "promo-list" });
      panel.append(el("p", { class: "muted" }, "The pictures each record's game asks the image server for, first choice first; a second choice is asked for only when the first fails."), ui.list);
    },
    show: load,
  });
  RL.on("app", () => { if (!document.getElementById("panel-promo").hidden) load(); });
})();
