// Message dialogs answer when the user closes them: keys typed into the real
// dialog window (xdotool) stand in for the user.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { AppSession } from "./webdriver.mjs";

const start = (cmd, args) =>
  `window.__answer = undefined;
   window.webkit.messageHandlers.gridwren.postMessage(${JSON.stringify({ cmd, args })})
     .then((v) => { window.__answer = { value: v }; }, (e) => { window.__answer = { thrown: e.message }; });
   return true;`;

async function answer(app) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const { value } = await app.execute("return window.__answer ?? null;");
    if (value !== null || Date.now() > deadline) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
}

function pressInDialog(app, title, key) {
  const deadline = Date.now() + 10000;
  for (;;) {
    try {
      const id = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`], {
        env: app.env,
        timeout: 5000,
      })
        .toString()
        .trim()
        .split("\n")[0];
      execFileSync("xdotool", ["windowfocus", id], { env: app.env, timeout: 5000 });
      execFileSync("xdotool", ["key", "--clearmodifiers", key], { env: app.env, timeout: 5000 });
      return;
    } catch (e) {
      if (Date.now() > deadline) throw e;
    }
  }
}

describe("message dialogs", () => {
  let app;
  before(async () => {
    app = await AppSession.start();
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    await app?.stop();
  });

  const cases = [
    ["dialog.confirm", "Delete table?", "Return", true],
    ["dialog.confirm", "Delete chat?", "Escape", false],
    ["dialog.ask", "Replace file?", "Return", true],
    ["dialog.ask", "Overwrite?", "Escape", false],
    ["dialog.message", "Saved", "Return", null],
  ];
  for (const [cmd, title, key, expected] of cases) {
    it(`${cmd} answers ${expected} on ${key}`, async () => {
      await app.execute(start(cmd, { title, message: "Are you sure?", kind: "warning" }));
      pressInDialog(app, title, key);
      assert.deepEqual(await answer(app), { value: expected });
    });
  }

  it("refuses an unknown kind before showing anything", async () => {
    await app.execute(start("dialog.message", { message: "x", kind: "fatal" }));
    assert.deepEqual(await answer(app), {
      thrown: "invalid args `kind` for command `dialog.message`: unknown variant `fatal`, expected one of `info`, `warning`, `error`",
    });
  });
});
