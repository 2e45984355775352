// The real app driven through WebDriver: its window, its front end, and the
// bridge between the front end and the host.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { AppSession, appIdentity } from "./webdriver.mjs";

const identity = appIdentity();
const call = (cmd, args = {}) =>
  `return await window.webkit.messageHandlers.${identity.bridgeHandler}.postMessage(${JSON.stringify({ cmd, args })});`;

describe("the app under WebDriver", () => {
  let app;
  before(async () => {
    app = await AppSession.start();
  });
  after(async () => {
    await app?.stop();
  });

  it("opens the main window on the embedded front end", async () => {
    assert.equal(app.capabilities.browserName, "Grid Wren");
    assert.equal(await app.title(), "Grid Wren");
    // The front end's routes live after "#"; the entry page lands on the tables workspace.
    await app.waitFor("nav[aria-label=Sections]");
    assert.equal(await app.url(), "gridwren-app://localhost/index.html#/tables");
    const about = await app.execute(`const h = window.webkit.messageHandlers.${identity.bridgeHandler};
      return [await h.postMessage({ cmd: "app.name", args: {} }), await h.postMessage({ cmd: "app.version", args: {} }), await h.postMessage({ cmd: "os.platform", args: {} })].join(" ");`);
    assert.deepEqual(about, { value: `${identity.productName} ${identity.version} linux` });
  });

  it("opens the window at its default size", async () => {
    assert.deepEqual(await app.execute(call("window.inner_size")), { value: { width: 1280, height: 800 } });
  });

  it("answers a command's value and rejects with its error text", async () => {
    assert.deepEqual(await app.execute(call("app.version")), { value: identity.version });
    assert.deepEqual(await app.execute(call("window.title")), { value: "Grid Wren" });
    const cases = [
      [call("nope"), "command nope not found"],
      [call("Goto"), "command Goto not found"],
      [call("event.emit", {}), "invalid args `event` for command `event.emit`: missing required key `event`"],
      [call("event.emit", { event: 5 }), "invalid args `event` for command `event.emit`: invalid type: expected a string, found number"],
      [call("window.close"), "window.close not allowed: the operation is not on the permission list"],
      // answered later, from a pool thread
      [call("opener.open_path", { path: "/nonexistent/x.csv" }), "Failed to open '/nonexistent/x.csv': no such file or folder"],
    ];
    for (const [script, error] of cases) assert.deepEqual(await app.execute(script), { thrown: error });
    assert.equal(await app.title(), "Grid Wren", "the refused close left the window open");
  });

  it("delivers an event sent through the host to the page's listeners", async () => {
    const result = await app.execute(`
      const seen = [];
      const original = window.__GRIDWREN_EVENTS__.dispatch;
      window.__GRIDWREN_EVENTS__.dispatch = (name, payload) => { seen.push([name, payload]); original(name, payload); };
      await window.webkit.messageHandlers.gridwren.postMessage({ cmd: "event.emit", args: { event: "e2e-ping", payload: { n: 1, s: "</script>\\u2028" } } });
      for (let i = 0; i < 50 && seen.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
      window.__GRIDWREN_EVENTS__.dispatch = original;
      return seen;`);
    assert.deepEqual(result, { value: [["e2e-ping", { n: 1, s: "</script>\u2028" }]] });
  });

  it("writes text to the desktop clipboard", async () => {
    const text = "table,rows\nä,1";
    assert.deepEqual(await app.execute(call("clipboard.write_text", { text })), { value: null });
    const pasted = execFileSync("xclip", ["-o", "-selection", "clipboard"], { env: app.env, timeout: 10000 }).toString();
    assert.equal(pasted, text);
  });
});
