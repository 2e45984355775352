// Files and links handed to the app by the desktop: at start, by a second
// launch, and through xdg-open with the installed desktop entry.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { AppSession } from "./webdriver.mjs";

const binary = process.env.GRIDWREN_BINARY;
const call = (cmd, args = {}) => `await window.webkit.messageHandlers.gridwren.postMessage(${JSON.stringify({ cmd, args })})`;

// Records every host event in the page from now on. Events named in `withheld`
// are recorded but kept from the app, so its own handlers (the import of opened
// files, which clears them) cannot race what a test reads from the host.
const recordEvents = (withheld = []) => `
  window.__seen = [];
  const withheld = ${JSON.stringify(withheld)};
  const original = window.__GRIDWREN_EVENTS__.original ?? window.__GRIDWREN_EVENTS__.dispatch;
  window.__GRIDWREN_EVENTS__.original = original;
  window.__GRIDWREN_EVENTS__.dispatch = (name, payload) => {
    window.__seen.push([name, payload]);
    if (!withheld.includes(name)) original(name, payload);
  };
  return true;`;
const RECORD_EVENTS = recordEvents();

async function eventsNamed(app, name, count = 1) {
  const named = (seen) => seen.filter(([n]) => n === name).map(([, p]) => p);
  return named(await until(app, "return window.__seen;", (seen) => named(seen).length >= count));
}

// Runs `body` in the page until its value satisfies `done` (or 20 s pass) and answers the last value.
async function until(app, body, done) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const { value } = await app.execute(body);
    if (done(value) || Date.now() > deadline) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe("files and links from the desktop", () => {
  let app, work, start;
  before(async () => {
    // The first launch already names a file: it must wait for the front end.
    start = mkdtempSync(join(tmpdir(), "gw-start-"));
    writeFileSync(join(start, "first table.csv"), "a,b\n1,2\n");
    app = await AppSession.start({ args: [join(start, "first table.csv")] });
    work = join(app.home, "work");
    mkdirSync(work, { recursive: true });
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    await app?.stop();
    rmSync(start, { recursive: true, force: true });
  });

  it("keeps a file opened before the front end loaded until the front end collected it", async () => {
    // No event can reach a page that is not there yet: the front end asks at start, imports, then clears.
    const shown = await until(app, `return document.querySelector("[data-testid=table-name]")?.textContent ?? null;`, (name) => name === "first table.csv");
    assert.equal(shown, "first table.csv");
    assert.deepEqual(await until(app, `return ${call("get_opened_files")};`, (files) => files.length === 0), []);
  });

  it("hands a second launch to the running app: file-opened with both files, single-instance with its arguments", async () => {
    await app.execute(recordEvents(["file-opened"]));
    const out = execFileSync(binary, ["b.csv", "c d.parquet"], { cwd: work, env: app.env, timeout: 20000 }).toString();
    assert.doesNotMatch(out, /main window opened/, "no second window was opened");

    const [opened] = await eventsNamed(app, "file-opened");
    assert.deepEqual(opened, [resolve(work, "b.csv"), resolve(work, "c d.parquet")]);
    const [launch] = await eventsNamed(app, "single-instance");
    assert.deepEqual(launch, [binary, "b.csv", "c d.parquet"]);
    assert.deepEqual(await app.execute(`return ${call("get_opened_files")};`), { value: opened });

    // A later request replaces the earlier one.
    execFileSync(binary, ["e.jsonl"], { cwd: work, env: app.env, timeout: 20000 });
    await eventsNamed(app, "file-opened", 2);
    assert.deepEqual(await app.execute(`return ${call("get_opened_files")};`), { value: [resolve(work, "e.jsonl")] });
    assert.deepEqual(await app.execute(`return ${call("clear_opened_files")};`), { value: null });
    assert.deepEqual(await app.execute(`return ${call("get_opened_files")};`), { value: [] });
  });

  it("hands a second launch over before the second launch opens or migrates any database", async () => {
    // The second launch is pointed at a configuration folder of its own: had it
    // opened its database before handing over, the file would be there.
    const elsewhere = mkdtempSync(join(tmpdir(), "gw-second-"));
    try {
      await app.execute(recordEvents(["file-opened"]));
      execFileSync(binary, ["second.csv"], { cwd: work, env: { ...app.env, XDG_CONFIG_HOME: elsewhere }, timeout: 20000 });
      const [launch] = await eventsNamed(app, "single-instance");
      assert.deepEqual(launch, [binary, "second.csv"]);
      assert.deepEqual(execFileSync("find", [elsewhere, "-mindepth", "1"]).toString(), "", "the second launch created nothing");
      assert.deepEqual(await app.execute(`return ${call("clear_opened_files")};`), { value: null });
    } finally {
      rmSync(elsewhere, { recursive: true, force: true });
    }
  });

  it("delivers a deep link with its query unchanged while the log shows it without the query", async () => {
    await app.execute(RECORD_EVENTS);
    const link = "gridwren://auth/callback?token=tok-123&mode=signin#done";
    execFileSync(binary, [link], { cwd: work, env: app.env, timeout: 20000 });
    const [links] = await eventsNamed(app, "deep-link-received");
    assert.deepEqual(links, [link]);
    assert.deepEqual(await eventsNamed(app, "file-opened", 0), [], "a link alone opens no file");
    assert.deepEqual(await app.execute(`return ${call("get_opened_files")};`), { value: [] });

    const log = readFileSync(join(app.env.XDG_STATE_HOME, "app.gridwren.desktop/logs/Grid Wren.log"), "utf8");
    assert.match(log, /\[INFO\] Deep link received: \["gridwren:\/\/auth\/callback"\]/);
    assert.doesNotMatch(log, /tok-123/);
  });

  it("is reached by xdg-open through the installed desktop entry", async () => {
    // As inside a desktop session: xdg-open asks GIO, which knows types by extension.
    const env = { ...app.env, XDG_DATA_DIRS: "/usr/share", XDG_CURRENT_DESKTOP: "GNOME" };
    execFileSync("bash", [join(import.meta.dirname, "../../scripts/install-desktop-entry.sh"), binary], { env });
    const table = join(work, "opened by xdg.csv");
    writeFileSync(table, "a,b\n1,2\n");
    await app.execute(RECORD_EVENTS);
    execFileSync("xdg-open", [table], { env, timeout: 20000 });
    execFileSync("xdg-open", ["gridwren://auth/callback?token=xdg-456"], { env, timeout: 20000 });
    const [opened] = await eventsNamed(app, "file-opened");
    assert.deepEqual(opened, [table]);
    const [links] = await eventsNamed(app, "deep-link-received");
    assert.deepEqual(links, ["gridwren://auth/callback?token=xdg-456"]);
  });
});
