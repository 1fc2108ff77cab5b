// The console's page in a real headless Chromium (Debian's, driven by Playwright): a maker opens the
// page, breaks a chain and sees the linter's warning at that field, fixes it, publishes; a headless
// game run fetches the new version, the next run gets 304 and plays on its kept text; the maker rolls
// back and the diff shows the one field. Texts from the configuration are shown as text, never as
// markup. Screenshots of the page go to $REDLINE_CONSOLE_SHOTS (default: the build folder).
//
//   node tests/browser/console.test.mjs   (REDLINE_BINARY_DIR: the build folder with redline, redline-console)
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync, existsSync, copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, "../..");
const bin = process.env.REDLINE_BINARY_DIR || join(source, "build/release");
const shots = process.env.REDLINE_CONSOLE_SHOTS || join(bin, "console-shots");
const chromiumPath = process.env.REDLINE_CHROMIUM || "/usr/bin/chromium";
mkdirSync(shots, { recursive: true });

let playwright;
try {
  playwright = await import("playwright-core");
} catch (e) {
  console.error("playwright-core is not installed: ./x deps installs it into tests/browser/node_modules");
  process.exit(1);
}
if (!existsSync(chromiumPath)) {
  console.error(chromiumPath + " is missing: ./x deps installs Debian's chromium");
  process.exit(1);
}

const work = mkdtempSync(join(tmpdir(), "redline-browser-"));
const cleanups = [];
let failures = 0, passes = 0;

function startConsole(data) {
  return new Promise((ok, fail) => {
    const child = spawn(join(bin, "redline-console"), ["--data", data, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    const timer = setTimeout(() => fail(new Error("the console did not start: " + out)), 20000);
    child.stdout.on("data", d => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) { clearTimeout(timer); ok({ child, port: Number(m[1]), out }); }
    });
    child.on("exit", code => fail(new Error("the console ended (" + code + "): " + out)));
  });
}

// One headless run of the game's framework against the console; its trace's events.
function playGame(base, profile) {
  const trace = join(profile, "trace.jsonl");
  const r = spawnSync(join(bin, "redline"), ["--headless", "--data-dir", profile, "--scene", "Empty", "--script", "-",
    "--trace", trace, "--set-deploy", "xmlUrlAndroid=" + base + "/config", "--set-deploy", "imagePathUrl=" + base + "/"],
    { input: "wait-for config 20\nframes 3\n", env: { ...process.env, no_proxy: "127.0.0.1", NO_PROXY: "127.0.0.1" }, timeout: 60000 });
  assert.equal(r.status, 0, "the game run failed: " + r.stderr);
  return readFileSync(trace, "utf8").split("\n").filter(Boolean).map(l => JSON.parse(l));
}

async function step(name, fn) {
  try {
    await fn();
    passes++;
    console.log("ok - " + name);
  } catch (e) {
    failures++;
    console.log("not ok - " + name + "\n  " + String(e && e.stack || e).split("\n").join("\n  "));
    throw e;
  }
}

const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run"];
let browser;
try {
  const data = join(work, "console");
  mkdirSync(join(data, "images"), { recursive: true });
  copyFileSync(join(source, "tests/data/pictures/seed.jpg"), join(data, "images/nitrobike1.jpg"));
  const { child, port } = await startConsole(data);
  cleanups.push(() => child.kill("SIGTERM"));
  const base = "http://127.0.0.1:" + port;
  const token = readFileSync(join(data, "token"), "utf8").trim();

  // Playwright gives the browser an empty profile of its own and, as root, --no-sandbox.
  browser = await playwright.chromium.launch({ executablePath: chromiumPath, headless: true, args });
  const context = await browser.newContext({ viewport: { width: 1440, height: 1000 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", e => errors.push(String(e)));
  page.on("console", m => { if (m.type() === "error") errors.push(m.text()); });

  await step("the page opens on the shipped configuration as named fields", async () => {
    await page.goto(base + "/#config");
    await page.locator('input[data-field="adsTiming.priorityInt"]').waitFor();
    assert.equal(await page.inputValue('input[data-field="adsTiming.priorityInt"]'), "Google");
    assert.equal(await page.inputValue('input[data-field="adsPages.levelCom"]'), "ad");
    assert.match(await page.textContent("#version"), /version 1/);
    assert.equal(await page.inputValue("#raw"), readFileSync(join(source, "content/defaultServerData.txt"), "utf8"));
    assert.equal(await page.getAttribute("#raw", "readonly"), "");
    await page.screenshot({ path: join(shots, "config.png"), fullPage: false });
  });

  const warning = page.locator('.warnings[data-for="adsTiming.priorityInt"] .warning');
  await step("a broken chain gets the linter's warning at its field as the maker types", async () => {
    await page.fill("#token", token);
    await page.locator('input[data-field="adsTiming.priorityInt"]').fill("Unty");
    await warning.waitFor();
    assert.match(await warning.textContent(), /"Unty" is no network key.*did you mean "Unity"\?/);
    assert.match(await page.inputValue("#raw"), /#priority:Unty;Unity;Facebook$/);
    await page.evaluate(() => document.querySelector('input[data-field="adsTiming.priorityInt"]').scrollIntoView({ block: "center" }));
    await page.screenshot({ path: join(shots, "warning.png") });
  });

  await step("fixing the field takes the warning away", async () => {
    await page.locator('input[data-field="adsTiming.priorityInt"]').fill("Unity");
    await warning.waitFor({ state: "detached" });
    assert.equal(await page.textContent("#warning-count"), "no warnings");
  });

  let v2;
  await step("publish with a note makes version 2", async () => {
    await page.fill("#note", "Unity heads the interstitial chain");
    await page.click("#publish");
    await page.locator("#status", { hasText: "published version 2" }).waitFor();
    const r = await (await fetch(base + "/api/config")).json();
    assert.equal(r.version, 2);
    assert.match(r.text, /#priority:Unity;Unity;Facebook$/);
    v2 = r;
  });

  const profile = join(work, "profile");
  mkdirSync(profile);
  await step("a headless game run fetches the new version", async () => {
    const events = playGame(base, profile).filter(e => e.ev === "config");
    assert.equal(events.length, 1);
    assert.equal(events[0].source, "server");
    assert.equal(events[0].etag, v2.etag);
  });

  await step("the next run gets 304 and plays on its kept configuration", async () => {
    const trace = playGame(base, profile);
    assert.equal(trace.filter(e => e.ev === "http" && e.url === base + "/config" && e.status === 304).length, 1);
    const config = trace.filter(e => e.ev === "config");
    assert.equal(config.length, 1);
    assert.equal(config[0].source, "cache");
    assert.equal(config[0].etag, v2.etag);
  });

  await step("rollback publishes version 1's text as version 3; the diff shows the one field", async () => {
    await page.click("#tab-versions");
    await page.locator('tr[data-version="1"] button[data-rollback="1"]').click();
    await page.locator("#status", { hasText: "published again as version 3" }).waitFor();
    await page.locator('tr[data-version="3"]').waitFor();
    await page.selectOption("#diff-a", "2");
    await page.selectOption("#diff-b", "3");
    await page.click("#diff-run");
    const rows = page.locator("#diff-table tbody tr");
    await rows.first().waitFor();
    assert.equal(await rows.count(), 1);
    assert.equal(await rows.first().getAttribute("data-field"), "adsTiming.priorityInt");
    assert.deepEqual(await rows.first().locator("td").allTextContents(), ["adsTiming.priorityInt", "Unity", "Google"]);
    await page.screenshot({ path: join(shots, "versions.png"), fullPage: true });
    const r = await (await fetch(base + "/api/config")).json();
    assert.equal(r.version, 3);
    assert.equal(r.text, readFileSync(join(source, "content/defaultServerData.txt"), "utf8"));
  });

  await step("the dry run tells the controller's decision step by step", async () => {
    await page.click("#tab-dryrun");
    await page.selectOption("#dry-page", "levelCom");
    await page.click("#dry-run");
    await page.locator("#decision").waitFor();
    assert.equal(await page.textContent("#decision"), "interstitial from Google");
    assert.ok(await page.locator("#steps li").count() >= 3);
    await page.screenshot({ path: join(shots, "dryrun.png") });
  });

  await step("the promotion preview shows the pictures the game fetches and flags the missing ones", async () => {
    await page.click("#tab-promo");
    await page.locator('[data-record="moreGameList.2"] .picture').first().waitFor();
    assert.match(await page.textContent('[data-record="moreGameList.2"] .picture'), /towtruck1\.jpg[\s\S]*missing/);
    const icon = page.locator('[data-record="moreGameList.1"] .picture img');
    await icon.waitFor();
    assert.ok(await icon.evaluate(img => img.complete && img.naturalWidth > 0));
    assert.match(await page.textContent('[data-record="moreGameList.1"] .picture'), /nitrobike1\.jpg[\s\S]*jpeg \d+\u00d7\d+/);
    await page.screenshot({ path: join(shots, "promo.png"), fullPage: true });
  });

  await step("the dashboards tab charts the games' events sent to POST /events", async () => {
    const load = spawnSync(join(bin, "redline-eventload"), ["--url", base + "/events", "--players", "20", "--events", "5000"],
      { env: { ...process.env, no_proxy: "127.0.0.1", NO_PROXY: "127.0.0.1" }, timeout: 60000 });
    assert.equal(load.status, 0, "the load failed: " + load.stderr);
    // A page name that is markup, as a device could send it.
    const hostile = '<img src=x onerror="window.pwned=1">';
    const line = (seq, name, more) => JSON.stringify({ id: "h-" + seq, session: "h", seq, at: "2026-12-02T10:00:00.000Z", name,
      player: "hostile", network: "Google", kind: "interstitial", page: hostile, ...more });
    const r = await fetch(base + "/events", { method: "POST", headers: { "Content-Type": "application/x-ndjson" },
      body: [line(1, "ad_request", {}), line(2, "ad_fill", { latency_ms: 100, ok: true, error: "" })].join("\n") + "\n" });
    assert.equal(r.status, 200);
    await page.click("#tab-dashboards");
    await page.locator('#dashboards[data-ready="true"]').waitFor();
    for (const id of ["sessions", "new_players", "consent", "retention", "funnel", "earned", "spent", "latency"])
      assert.equal(await page.locator("#chart-" + id + " canvas").count(), 1, id);
    assert.equal(await page.getAttribute("#chart-funnel", "data-rows"), "5");
    assert.ok(Number(await page.getAttribute("#chart-ads", "data-rows")) >= 9);
    assert.equal(await page.locator("#chart-ads td", { hasText: hostile }).count(), 1);
    assert.equal(await page.locator("img[src=x]").count(), 0);
    await page.screenshot({ path: join(shots, "dashboards.png"), fullPage: true });
  });

  await step("a publish without the token is refused and changes nothing", async () => {
    await page.click("#tab-config");
    await page.fill("#token", "");
    await page.locator('input[data-field="showShare"]').fill("No");
    await page.click("#publish");
    await page.locator("#status", { hasText: "publish refused" }).waitFor();
    const r = await (await fetch(base + "/api/versions")).json();
    assert.equal(r.length, 3);
  });

  await step("texts from the configuration and notes are shown as text, never run as markup", async () => {
    const hostile = '<img src=x onerror="window.pwned=1">';
    let text = readFileSync(join(source, "content/defaultServerData.txt"), "utf8").replace("visitor:", "visitor:" + hostile);
    const r = await fetch(base + "/api/publish", { method: "POST", headers: { Authorization: "Bearer " + token, "Content-Type": "application/json" },
      body: JSON.stringify({ text, note: hostile }) });
    assert.equal(r.status, 200);
    await page.reload();
    await page.fill("#token", token);
    await page.locator('input[data-field="visitorDetail"]').waitFor();
    assert.equal(await page.inputValue('input[data-field="visitorDetail"]'), hostile);
    await page.click("#tab-versions");
    await page.locator('tr[data-version="4"]').waitFor();
    assert.equal(await page.locator('tr[data-version="4"] td').nth(2).textContent(), hostile);
    assert.equal(await page.locator("img[src=x]").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
  });

  await step("the page ran without a script error", async () => {
    assert.deepEqual(errors.filter(e => !/401/.test(e)), []);
  });
} catch (e) {
  if (!failures) { failures++; console.log("not ok - " + String(e && e.stack || e)); }
} finally {
  if (browser) await browser.close();
  for (const c of cleanups) c();
  rmSync(work, { recursive: true, force: true });
}
console.log(passes + " passed, " + failures + " failed");
process.exit(failures ? 1 : 0);
