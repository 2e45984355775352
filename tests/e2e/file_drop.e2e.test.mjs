// Files dragged from another application onto the real app's window (a GTK
// drag source moved by xdotool under Xvfb) reach the page as `drag-drop`
// events with their absolute paths, which the file facility may then read.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { AppSession, appIdentity } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const dragSource = () => join(dirname(process.env.GRIDWREN_BINARY), "tests", "host", "gw_test_drag_source");

function xdotool(app, ...args) {
  return execFileSync("xdotool", args.map(String), { env: app.env, timeout: 10000 }).toString().trim();
}

function windowGeometry(app, title) {
  const id = xdotool(app, "search", "--sync", "--onlyvisible", "--name", `^${title}$`).split("\n")[0];
  const shell = Object.fromEntries(
    xdotool(app, "getwindowgeometry", "--shell", id)
      .split("\n")
      .map((line) => line.split("=")),
  );
  return { id, x: Number(shell.X), y: Number(shell.Y), width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

const call = (app, cmd, args) =>
  app
    .execute(
      `const c = window.__GRIDWREN_CONFIG__;
       try { return { value: await window.webkit.messageHandlers[c.bridgeHandler].postMessage({ cmd: a[0], args: a[1] }) }; }
       catch (e) { return { error: String(e.message ?? e) }; }`,
      [cmd, args],
    )
    .then((r) => r.value);

describe("files dropped on the window", () => {
  let app, dir, source;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "gw-drop-"));
    app = await AppSession.start();
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    source?.kill();
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it("arrive as over and drop events with absolute paths that the file facility may read", async () => {
    const csv = join(dir, "dropped.csv");
    const notes = join(dir, "notes with space.txt");
    writeFileSync(csv, "a,b\n1,2\n");
    writeFileSync(notes, "hello");
    // Record what the host delivers, whatever the screen does with it.
    await app.execute(`
      const events = window.__GRIDWREN_EVENTS__;
      const original = events.dispatch.bind(events);
      window.__drops = [];
      events.dispatch = (name, payload) => { if (name === "drag-drop") window.__drops.push(payload); return original(name, payload); };
      return true;`);

    source = spawn(dragSource(), [csv, notes], { env: app.env, stdio: "ignore" });
    const from = windowGeometry(app, "gw-drag-source");
    xdotool(app, "windowmove", from.id, 1350, 40);
    await sleep(500);
    const target = windowGeometry(app, appIdentity().productName);
    const start = { x: 1350 + 100, y: 40 + 100 };
    const end = { x: target.x + 400, y: target.y + 300 };
    xdotool(app, "mousemove", start.x, start.y);
    await sleep(200);
    xdotool(app, "mousedown", 1);
    for (let i = 1; i <= 20; i++) {
      xdotool(app, "mousemove", Math.round(start.x + ((end.x - start.x) * i) / 20), Math.round(start.y + ((end.y - start.y) * i) / 20));
      await sleep(50);
    }
    // The drag source sends its last position only when it gets to it: on a busy machine it lags behind the
    // pointer, and a release before then would drop one step short. Let go once the page has been told the end.
    for (const deadline = Date.now() + 5000; Date.now() < deadline; await sleep(100)) {
      const seen = (await app.execute("return window.__drops;")).value;
      const last = seen.filter((d) => d.type === "over").at(-1);
      if (last && Math.abs(last.position.x - 400) < 40 && Math.abs(last.position.y - 300) < 60) break;
    }
    xdotool(app, "mouseup", 1);

    let drops = [];
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(100)) {
      drops = (await app.execute("return window.__drops;")).value;
      if (drops.some((d) => d.type === "drop")) break;
    }
    const over = drops.find((d) => d.type === "over");
    const drop = drops.find((d) => d.type === "drop");
    assert.ok(over, JSON.stringify(drops));
    assert.deepEqual(over.paths, []);
    assert.ok(drop, JSON.stringify(drops));
    assert.deepEqual(drop.paths, [csv, notes]);
    // In the page's CSS pixels, near where the pointer let go (the view fills the window).
    const inPage = await app.execute("return { w: window.innerWidth, h: window.innerHeight };").then((r) => r.value);
    assert.ok(drop.position.x > 0 && drop.position.x < inPage.w && drop.position.y > 0 && drop.position.y < inPage.h, JSON.stringify(drop));
    assert.ok(Math.abs(drop.position.x - 400) < 40 && Math.abs(drop.position.y - 300) < 60, JSON.stringify(drop));

    assert.deepEqual(await call(app, "fs.read_text_file", { path: csv }), { value: "a,b\n1,2\n" });
    assert.deepEqual(await call(app, "fs.read_text_file", { path: join(dir, "other.txt") }), {
      error: `forbidden path: '${join(dir, "other.txt")}' is outside the folders the app may use`,
    });
  });
});
