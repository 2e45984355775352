// File dialogs answered from the test's answer file in the real app, and the
// answered path reachable by the file facility as a picked one is.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { AppSession } from "./webdriver.mjs";

const call = (app, cmd, args) =>
  app.execute(
    `const c = window.__GRIDWREN_CONFIG__;
     try { return { value: await window.webkit.messageHandlers[c.bridgeHandler].postMessage({ cmd: a[0], args: a[1] }) }; }
     catch (e) { return { error: String(e.message ?? e) }; }`,
    [cmd, args],
  ).then((r) => r.value);

describe("dialog answers for tests", () => {
  let app, dir, answers;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "gw-dialog-answers-"));
    answers = join(dir, "answers.jsonl");
    process.env.GRIDWREN_TEST_DIALOG_ANSWERS = answers;
    app = await AppSession.start();
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    await app?.stop();
    delete process.env.GRIDWREN_TEST_DIALOG_ANSWERS;
    rmSync(dir, { recursive: true, force: true });
  });

  it("answers save and open from the file, in order, and admits the saved path", async () => {
    const target = join(dir, "out.csv");
    // Written after the start: the host reads the file at each dialog.
    writeFileSync(answers, `${JSON.stringify(target)}\nnull\n`);
    assert.deepEqual(await call(app, "fs.write_text_file", { path: target, data: "a,b\n" }), {
      error: `forbidden path: '${target}' is outside the folders the app may use`,
    });
    assert.deepEqual(await call(app, "dialog.save", { defaultPath: target }), { value: target });
    assert.deepEqual(await call(app, "fs.write_text_file", { path: target, data: "a,b\n" }), { value: null });
    assert.equal(readFileSync(target, "utf8"), "a,b\n");
    assert.deepEqual(await call(app, "dialog.open", {}), { value: null });
    assert.deepEqual(await call(app, "dialog.open", {}), { value: null }, "an exhausted queue cancels");
  });
});
