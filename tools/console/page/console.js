// The console page's core: the API client, a DOM builder that only ever sets text (never HTML), the
// tabs, the app picker and the status line. Each tab is a script of its own that calls RL.tab().
"use strict";
const RL = (() => {
  const tabs = [];
  const state = { appid: "", apps: [], appVersion: "", draft: null };
  const listeners = { app: [], draft: [], published: [] };

  // el("div", {class: "x", onclick: f}, "text", child...): attributes as attributes, functions as
  // listeners, strings as text nodes.
  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (typeof v === "function") node.addEventListener(k.replace(/^on/, ""), v);
      else if (k === "value") node.value = v;
      else node.setAttribute(k, v === true ? "" : String(v));
    }
    for (const c of children.flat()) {
      if (c === undefined || c === null || c === false) continue;
      node.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return node;
  }

  function status(text, bad) {
    const s = document.getElementById("status");
    s.textContent = text;
    s.className = bad ? "bad" : "";
  }

  function token() {
    return document.getElementById("token").value.trim();
  }

  // One call of the API; resolves to {status, body}. The token goes in a header (no cookies).
  async function api(method, path, body) {
    const sep = path.includes("?") ? "&" : "?";
    const url = path + (state.appid ? sep + "appid=" + encodeURIComponent(state.appid) : "");
    const headers = {};
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (token()) headers["Authorization"] = "Bearer " + token();
    const res = await fetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    let json = null;
    try { json = await res.json(); } catch (e) { json = null; }
    return { status: res.status, body: json };
  }

  function tab(def) { tabs.push(def); }
  function on(what, fn) { listeners[what].push(fn); }
  function emit(what, arg) { for (const fn of listeners[what]) fn(arg); }

  function select(id) {
    for (const t of tabs) {
      const on = t.id === id;
      t.button.setAttribute("aria-selected", on ? "true" : "false");
      t.panel.hidden = !on;
      if (on && t.show) t.show();
    }
    if (location.hash !== "#" + id) history.replaceState(null, "", "#" + id);
  }

  async function loadApps() {
    const r = await api("GET", "/api/apps");
    if (r.status !== 200) return status("cannot reach the console", true);
    state.apps = r.body.apps;
    state.appVersion = r.body.appVersion || "";
    if (!state.appid) state.appid = r.body.default;
    const pick = document.getElementById("app");
    pick.replaceChildren(...(state.apps.includes(state.appid) ? state.apps : [state.appid, ...state.apps])
      .map(a => el("option", { value: a, selected: a === state.appid }, a)));
  }

  async function start() {
    const tokenField = document.getElementById("token");
    document.getElementById("session").addEventListener("submit", e => e.preventDefault());
    // The token lives for this tab only; it is never put in a cookie.
    tokenField.value = sessionStorage.getItem("rl.token") || "";
    tokenField.addEventListener("input", () => sessionStorage.setItem("rl.token", tokenField.value.trim()));
    const nav = document.getElementById("tabs"), panels = document.getElementById("panels");
    for (const t of tabs) {
      t.button = el("button", { role: "tab", id: "tab-" + t.id, "aria-controls": "panel-" + t.id, onclick: () => select(t.id) }, t.title);
      t.panel = el("section", { class: "panel", id: "panel-" + t.id, role: "tabpanel", "aria-labelledby": "tab-" + t.id, hidden: true });
      nav.append(t.button);
      panels.append(t.panel);
      t.mount(t.panel);
    }
    document.getElementById("app").addEventListener("change", e => { state.appid = e.target.value; emit("app", state.appid); });
    await loadApps();
    emit("app", state.appid);
    const wanted = location.hash.slice(1);
    select(tabs.some(t => t.id === wanted) ? wanted : tabs[0].id);
  }

  document.addEventListener("DOMContentLoaded", start);
  return { el, api, tab, on, emit, status, state, select, loadApps };
})();
