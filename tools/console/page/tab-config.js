// The configuration tab: the current version as named fields grouped as the protocol's sections,
// the raw text read-only beside them, the linter's warnings at their fields as the maker types
// (the server's validate call), and publish with a note.
"use strict";
(() => {
  const { el, api } = RL;
  const GROUPS = [
    { title: "Switches", sections: [10, 11, 12, 13, 14, 15], hint: "only Yes or yes switch a flag on" },
    { title: "Intervals", sections: [5], hint: "seconds between ads of a kind" },
    { title: "Page codes and their chains", sections: [4, 19], hint: "an action code per page; the network that heads each chain" },
    { title: "Catalogue records", sections: [6, 7, 8, 9], hint: "the maker's games: picture key, store link, shown or not" },
    { title: "Versions list", sections: [18], hint: "builds whose every ad is switched off" },
    { title: "Texts", sections: [0, 1, 2, 3, 16, 17], hint: "kept as written" },
  ];
  const TITLES = {
    sno: "serial number", comId: "company", appId: "app id", url: "store link", visitorDetail: "visitor text",
    reserved: "reserved", showRate: "rate prompt", showBanner: "network banner", showCBanner: "promotion banner",
    showRewardedVideo: "rewarded videos", showNotification: "notifications", showShare: "share",
    "adsTiming.interstitial": "interstitial", "adsTiming.video": "video",
    "adsTiming.priorityInt": "interstitial chain", "adsTiming.priorityVideo": "skip-video chain",
    "adsTiming.priorityReward": "rewarded chain",
  };
  const SECTION_TITLES = { 6: "exit game", 7: "feature game", 8: "big-ad game", 9: "more games", 18: "versions" };

  let model = null;    // {sections, rest} as the server cut the text
  let current = null;  // {version, etag, text}
  let timer = 0, asked = 0;
  const ui = {};

  function section(i) { return model.sections.find(s => s.index === i); }

  // The text the fields stand for: label ":" value, items joined with their section's separator.
  function compose() {
    const item = f => (f.label === null ? "" : f.label + ":") + f.value;
    return model.sections.map(s => {
      let value;
      if (s.kind === "records") {
        const records = [];
        for (const f of s.fields) {
          const r = Number(f.id.split(".")[1]);
          (records[r] = records[r] || []).push(item(f));
        }
        value = records.filter(Boolean).map(r => r.join("|")).join("!");
      } else {
        value = s.fields.map(item).join(s.sep);
      }
      return (s.label === null ? "" : s.label + ":") + value;
    }).join("#") + model.rest;
  }

  function titleOf(f) {
    if (TITLES[f.id]) return TITLES[f.id];
    const parts = f.id.split(".");
    if (parts[0] === "moreGameList") return "record " + parts[1] + " " + parts.slice(2).join(".");
    if (parts[0] === "versionToDisable") return "entry " + parts[1];
    return parts.length > 1 ? parts.slice(1).join(".") : f.id;
  }

  function fieldRow(f) {
    const id = "f-" + f.id.replace(/[^A-Za-z0-9_-]/g, "_");
    const input = el("input", { id, name: f.id, "data-field": f.id, value: f.value, spellcheck: "false", autocomplete: "off",
      oninput: e => { f.value = e.target.value; changed(); } });
    return el("div", { class: "field", "data-field": f.id },
      el("label", { for: id }, f.label === null ? "" : el("span", { class: "itemlabel" }, f.label + ":"), titleOf(f)),
      input,
      el("div", { class: "warnings", "data-for": f.id }));
  }

  function renumber(s) {
    // Records are numbered by position: after a removal the names follow.
    let r = -1, last = null;
    for (const f of s.fields) {
      const [, n, ...rest] = f.id.split(".");
      if (n !== last) { r++; last = n; }
      f.id = ["moreGameList", r, ...rest].join(".");
    }
    s.records = r + 1;
  }

  function sectionBlock(s) {
    const head = "section " + s.index + " \u00b7 " + (SECTION_TITLES[s.index] || s.name) + (s.label === null ? "" : " (" + s.label + ")");
    const box = el("fieldset", { "data-section": s.name }, el("legend", {}, head),
      el("div", { class: "warnings", "data-for": s.name }));
    if (s.kind === "records") {
      for (let r = 0; r < s.records; r++) {
        const fields = s.fields.filter(f => f.id.split(".")[1] === String(r));
        box.append(el("fieldset", { class: "record" }, el("legend", {}, r === 0 ? "record 0 \u00b7 the more-games page's switch" : "record " + r),
          fields.map(fieldRow),
          el("button", { class: "small", type: "button", onclick: () => { s.fields = s.fields.filter(f => f.id.split(".")[1] !== String(r)); renumber(s); render(); changed(); } }, "remove record")));
      }
      box.append(el("button", { class: "small", type: "button", onclick: () => {
        const n = s.records;
        for (const [label, name] of [["com", "comId"], ["app", "appId"], ["url", "url"], ["img", "extraImageName"], ["show", "showAds"]])
          s.fields.push({ id: "moreGameList." + n + "." + name, label, value: name === "showAds" ? "Yes" : "" });
        s.records = n + 1; render(); changed();
      } }, "add record"));
    } else {
      box.append(...s.fields.map(fieldRow));
      if (s.index === 18) box.append(el("button", { class: "small", type: "button", onclick: () => {
        const empty = s.fields.length === 1 && s.fields[0].value === "";
        if (!empty) s.fields.push({ id: "versionToDisable." + s.fields.length, label: null, value: "" });
        render(); changed();
      } }, "add version"));
    }
    return box;
  }

  function render() {
    const groups = GROUPS.map(g => el("div", { class: "card group" },
      el("h2", {}, g.title, el("span", { class: "muted" }, " \u2014 " + g.hint)),
      g.sections.map(section).filter(Boolean).map(sectionBlock)));
    ui.form.replaceChildren(el("div", { class: "warnings", "data-for": "" }), ...groups);
    ui.raw.value = compose();
  }

  function showWarnings(list) {
    for (const box of ui.form.querySelectorAll(".warnings")) box.replaceChildren();
    for (const input of ui.form.querySelectorAll("input.warned")) input.classList.remove("warned");
    for (const w of list) {
      // The field's own box, else its section's (a finding about a whole section), else the top.
      let box = ui.form.querySelector('.warnings[data-for="' + CSS.escape(w.field) + '"]');
      if (!box) box = ui.form.querySelector('.warnings[data-for="' + CSS.escape(w.field.split(".")[0]) + '"]');
      if (!box) box = ui.form.querySelector('.warnings[data-for=""]');
      box.append(el("div", { class: "warning", role: "note" }, w.message));
      const input = ui.form.querySelector('input[data-field="' + CSS.escape(w.field) + '"]');
      if (input) input.classList.add("warned");
    }
    ui.count.textContent = list.length ? list.length + (list.length === 1 ? " warning" : " warnings") : "no warnings";
  }

  async function validate() {
    const mine = ++asked;
    const text = compose();
    const r = await api("POST", "/api/validate", { text });
    if (mine !== asked) return;  // a later keystroke's answer is on its way
    if (r.status !== 200) return RL.status("validate: " + (r.body && r.body.error || r.status), true);
    showWarnings(r.body.warnings);
    ui.shape.textContent = r.body.error || "";
  }

  function changed() {
    const text = compose();
    ui.raw.value = text;
    RL.state.draft = current && text === current.text ? null : text;
    RL.emit("draft", RL.state.draft);
    ui.dirty.textContent = RL.state.draft === null ? "" : "changed, not published";
    clearTimeout(timer);
    timer = setTimeout(validate, 200);
  }

  async function load() {
    const r = await api("GET", "/api/config");
    if (r.status === 404) {
      model = { sections: [], rest: "" };
      current = null;
      ui.version.textContent = "no version yet";
      render();
      return;
    }
    if (r.status !== 200) return RL.status("cannot load the configuration", true);
    current = r.body;
    model = r.body.form;
    RL.state.draft = null;
    ui.version.textContent = "version " + r.body.version + " \u00b7 ETag " + r.body.etag;
    ui.dirty.textContent = "";
    render();
    validate();
  }

  async function publish() {
    const r = await api("POST", "/api/publish", { text: compose(), note: ui.note.value });
    if (r.status === 401) return RL.status("publish refused: " + r.body.error, true);
    if (r.status !== 200) return RL.status("publish refused: " + (r.body && r.body.error || r.status), true);
    RL.status("published version " + r.body.version);
    ui.note.value = "";
    await load();
    RL.emit("published", r.body.version);
  }

  RL.tab({
    id: "config", title: "Configuration",
    mount(panel) {
      ui.form = el("div", { id: "form" });
      ui.raw = el("textarea", { class: "raw", id: "raw", readonly: true, "aria-label": "the configuration text" });
      ui.note = el("input", { type: "text", id: "note", name: "note", placeholder: "what changed and why" });
      ui.version = el("span", { class: "muted", id: "version" });
      ui.dirty = el("span", { class: "bad", id: "dirty" });
      ui.count = el("span", { class: "count", id: "warning-count" });
      ui.shape = el("div", { class: "bad", id: "shape" });
      panel.append(el("div", { class: "columns" },
        ui.form,
        el("div", {},
          el("div", { class: "card" }, el("h2", {}, "Publish"),
            el("div", { class: "row" }, ui.version, ui.dirty),
            el("div", { class: "row" }, el("label", { for: "note" }, "Note"), ui.note),
            el("div", { class: "row" },
              el("button", { class: "primary", id: "publish", type: "button", onclick: publish }, "Publish"),
              el("button", { id: "validate", type: "button", onclick: validate }, "Validate only"),
              el("button", { id: "revert", type: "button", onclick: load }, "Discard changes"), ui.count),
            ui.shape),
          el("div", { class: "card" }, el("h2", {}, "The text the game receives (read-only)"), ui.raw))));
    },
  });
  RL.on("app", load);
  RL.reloadConfig = load;
})();
