// The tables workspace in the real app: a CSV opened by the desktop, paged,
// narrowed, jumped through, split, exported, queried with SQL written by the
// (fake) model, a large result opened as a table, a vanished file, and a drop.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "./webdriver.mjs";
import { startFakeModelServer } from "../support/fake-model-server/server.mjs";

const binary = process.env.GRIDWREN_BINARY;
const ROWS = 1050;

function writeFixture(path, rows) {
  const lines = ["id,name,price,code"];
  for (let i = 1; i <= rows; i++) lines.push(`${i},item ${i},${(i * 1.5).toFixed(1)},00${i}`);
  writeFileSync(path, lines.join("\n") + "\n");
}

const text = (app, css) => app.execute(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null;`).then((r) => r.value);

async function until(app, what, read, predicate, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await read();
    if (predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const status = (app) => text(app, "[data-testid=table-status]");
const waitStatus = (app, pattern, timeoutMs) => until(app, `status ${pattern}`, () => status(app), (s) => pattern.test(s ?? ""), timeoutMs);
const clickButton = (app, label) =>
  app.execute(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute("aria-label") === ${JSON.stringify(label)});
     if (!b) throw new Error("no button " + ${JSON.stringify(label)}); b.click(); return true;`,
  );
const press = (app, key) => app.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, ctrlKey: true, bubbles: true })); return true;`);
const setField = (app, name, value) =>
  app.execute(
    `const el = document.querySelector('[name=${name}]');
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
     el.dispatchEvent(new Event("input", { bubbles: true })); return true;`,
  );
const headers = (app) => app.execute(`return [...document.querySelectorAll("[role=grid] [role=columnheader]")].map((h) => h.textContent.trim());`).then((r) => r.value);
const bodyText = (app) => app.execute("return document.body.innerText;").then((r) => r.value);

describe("tables workspace", () => {
  let app, work, csv, model, answersFile;
  /** Queues the answers of the next file dialogs, in order. */
  const answerDialogs = (...answers) => appendFileSync(answersFile, answers.map((a) => JSON.stringify(a) + "\n").join(""));

  before(async () => {
    work = join(process.env.TMPDIR ?? "/tmp", `gw-tables-${process.pid}`);
    mkdirSync(work, { recursive: true });
    csv = join(work, "sales.csv");
    writeFixture(csv, ROWS);
    model = await startFakeModelServer({
      scenario: {
        rules: [
          { match: { kind: "object", lastUser: "price over 100" }, reply: { object: { query: "SELECT name, price FROM data WHERE price > 100 ORDER BY price DESC" } } },
          { match: { kind: "object" }, reply: { object: { query: "SELECT count(*) AS n FROM data" } } },
        ],
      },
    });
    process.env.GRIDWREN_GEMINI_BASE_URL = model.baseUrls.gemini;
    // The host reads the answers file at each dialog, taking the next unused line.
    answersFile = join(work, "dialog-answers.jsonl");
    writeFileSync(answersFile, "");
    process.env.GRIDWREN_TEST_DIALOG_ANSWERS = answersFile;
    app = await AppSession.start({ args: [csv] });
  });

  after(async () => {
    await app?.stop();
    await model?.close();
    rmSync(work, { recursive: true, force: true });
  });

  it("opens a CSV passed by the desktop and pages forward and back", async () => {
    // The first page waits for the table engine to start; on a loaded machine that alone can take many seconds.
    await waitStatus(app, /^Showing 1-100 of 1,050 rows \((<1|\d+)ms\)$/, 45000);
    assert.equal(await text(app, "[data-testid=table-name]"), "sales.csv");
    assert.equal(await text(app, "[data-testid=page-count]"), "Page 1 of 11");
    await clickButton(app, "Next");
    await waitStatus(app, /^Showing 101-200 of 1,050 rows/);
    await press(app, "[");
    await waitStatus(app, /^Showing 1-100 of 1,050 rows/);
    // The host was cleared once the file was imported.
    const opened = await app.execute("return await window.webkit.messageHandlers.gridwren.postMessage({ cmd: 'get_opened_files', args: {} });");
    assert.deepEqual(opened, { value: [] });
  });

  it("hides a column and jumps to the last page", async () => {
    await clickButton(app, "Hide column price");
    await until(app, "price hidden", () => headers(app), (h) => Array.isArray(h) && !h.includes("price") && h.includes("code"));
    await clickButton(app, "Page 1");
    await setField(app, "go-to-page", "11");
    await clickButton(app, "Go");
    await waitStatus(app, /^Showing 1,001-1,050 of 1,050 rows/);
    assert.deepEqual(await headers(app), ["#", "id", "name", "code"]);
    // The code column's values are written with leading zeros: it is text, and the grid shows each value as it stands.
    const firstRow = await app.execute(`return document.querySelector("[role=grid] [role=row][data-row='0']").innerText.trim().split(/\\s+/);`);
    // The row number is grouped like the status line.
    assert.deepEqual(firstRow.value, ["1,001", "1001", "item", "1001", "001001"]);
  });

  it("shows a one-column result in the SQL dialog", async () => {
    await waitStatus(app, /^Showing/);
    await press(app, "k");
    await until(app, "the SQL dialog", () => bodyText(app), (b) => b.includes("SQL Query Builder"));
    await setField(app, "sql-query", "SELECT count(*) AS n FROM data");
    await clickButton(app, "Execute");
    const cells = () =>
      app.execute(`return [...document.querySelectorAll("[role=grid][aria-label='Query results'] [role=gridcell]")].map((c) => c.textContent);`).then((r) => r.value);
    const outcome = await until(app, "the count or an error", async () => ((await bodyText(app)).match(/Error:\s*\n?.*/)?.[0] ?? (await cells())), (v) => typeof v === "string" || v.length > 0);
    assert.deepEqual(outcome, [String(ROWS)]);
    assert.match(await text(app, "[data-testid=sql-results-title]"), /^Results \(1 row\)/);
    await app.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
    await until(app, "the dialog closed", () => bodyText(app), (b) => !b.includes("SQL Query Builder"));
  });

  it("runs SQL typed in the dialog and opens a 500-row result as a new table", async () => {
    await waitStatus(app, /^Showing/);
    await press(app, "k");
    await until(app, "the SQL dialog", () => bodyText(app), (b) => b.includes("SQL Query Builder"));
    await setField(app, "sql-query", "SELECT * FROM data WHERE id <= 500");
    await clickButton(app, "Execute");
    await until(app, "the large result", () => text(app, "[data-testid=sql-results-title]"), (s) => /^Results \(500 rows - showing first 100\)• [\d.]+m?s$/.test(s ?? ""));
    assert.match(await bodyText(app), /Large Result Set Detected/);
    await clickButton(app, "See all rows");
    await until(app, "the new table", () => text(app, "[data-testid=table-name]"), (n) => /^Query Results - /.test(n ?? ""));
    await waitStatus(app, /^Showing 1-100 of 500 rows/);
  });

  // The key goes in as a user enters it, on the account screen; it is kept in the keyring of the test's
  // session (a private, unlocked one: see CMakeLists.txt), so the model call finds it there.
  it("runs SQL the model wrote", async () => {
    const tableHash = (await app.execute("return location.hash;")).value;
    await app.execute(`location.hash = "#/account"; return true;`);
    await until(app, "the account screen", () => app.execute("return !!document.querySelector('#key-gemini-input');").then((r) => r.value), (v) => v);
    await app.execute(
      `const el = document.querySelector("#key-gemini-input");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, "test-key");
       el.dispatchEvent(new Event("input", { bubbles: true }));
       [...document.querySelectorAll("[data-testid=key-gemini] button")].find((b) => b.textContent.trim() === "Save").click();
       return true;`,
    );
    await until(app, "Gemini chosen", () => text(app, "[data-testid=provider-note]"), (n) => (n ?? "").startsWith("Used for"));
    const keyring = await app.execute("return await window.webkit.messageHandlers.gridwren.postMessage({ cmd: 'secrets.get', args: { name: 'gemini-api-key' } });");
    assert.deepEqual(keyring, { value: "test-key" }, "the key is in the session's keyring");
    await app.execute(`location.hash = ${JSON.stringify(tableHash)}; return true;`);
    await waitStatus(app, /^Showing/);
    await press(app, "k");
    await until(app, "the SQL dialog", () => bodyText(app), (b) => b.includes("SQL Query Builder"));
    await setField(app, "sql-context", "names with a price over 100");
    await clickButton(app, "Generate SQL");
    await until(app, "the generated query", () => app.execute("return document.querySelector('[name=sql-query]').value;").then((r) => r.value), (v) => v.startsWith("SELECT name, price"));
    assert.ok(model.requests({ provider: "gemini" }).length >= 1, "the model was asked");
    await clickButton(app, "Execute");
    await until(app, "the results", () => text(app, "[data-testid=sql-results-title]"), (s) => /^Results \(434 rows - showing first 100\)• [\d.]+m?s$/.test(s ?? ""));
  });

  it("saves a query result with the host's cell text unchanged", async () => {
    // Leading zeros, integers past 2^53 and timestamps: a number parse or a Date on the way would change each.
    const typed = join(work, "typed.csv");
    writeFileSync(typed, "code,big,at\n00123,9007199254740993,2024-03-01 12:34:56.789\nA-7,9007199254740995,2024-12-31 23:59:59.5\n");
    execFileSync(binary, [typed], { env: app.env, timeout: 20000 });
    await until(app, "the typed table", () => text(app, "[data-testid=table-name]"), (n) => n === "typed.csv");
    await waitStatus(app, /^Showing 1-2 of 2 rows/);
    await press(app, "k");
    await until(app, "the SQL dialog", () => bodyText(app), (b) => b.includes("SQL Query Builder"));
    await setField(app, "sql-query", "SELECT * FROM data ORDER BY big");
    await clickButton(app, "Execute");
    await until(app, "the result", () => text(app, "[data-testid=sql-results-title]"), (s) => /^Results \(2 rows\)/.test(s ?? ""));
    const saved = join(work, "result.csv");
    answerDialogs(saved);
    await clickButton(app, "Save");
    await until(app, "the saved result", () => Promise.resolve(existsSync(saved)), (v) => v);
    assert.equal(
      readFileSync(saved, "utf8"),
      '"code","big","at"\n"00123","9007199254740993","2024-03-01 12:34:56.789"\n"A-7","9007199254740995","2024-12-31 23:59:59.5"',
    );
    await app.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
  });

  it("splits into 3 files and exports through the dialogs", async () => {
    const parts = join(work, "parts");
    mkdirSync(parts, { recursive: true });
    const exported = join(work, "export.csv");
    answerDialogs(parts, exported);
    await clickButton(app, "All Tables");
    await app.execute(`location.hash = "#/tables"; return true;`);
    // Opened again, the file selects the entry it already has, on the page it was left at.
    execFileSync(binary, [csv], { env: app.env, timeout: 20000 });
    await until(app, "sales.csv again", () => text(app, "[data-testid=table-name]"), (n) => n === "sales.csv");
    await waitStatus(app, /^Showing [\d,]+-[\d,]+ of 1,050 rows/);
    await press(app, "d");
    await setField(app, "split-count", "3");
    // Enter in the count field (the toolbar's own "Split" button only opens this popover).
    await app.execute(`document.querySelector("[name=split-count]").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })); return true;`);
    // A failure shows as a notice; name it rather than wait for files that will not come.
    // Each part is written under a hidden staging name and renamed when whole: the split is done when the folder
    // holds three parts and nothing staged.
    const partsDone = () => {
      const names = readdirSync(parts);
      return names.some((n) => n.startsWith(".")) ? -1 : names.length;
    };
    await until(app, "three parts", async () => ((await bodyText(app)).match(/Failed to split CSV.*/)?.[0] ?? partsDone()), (n) => n === 3 || typeof n === "string");
    assert.equal(partsDone(), 3, await bodyText(app));
    // Together the parts hold every row once, each under the header.
    const partRows = () => readdirSync(parts).map((f) => readFileSync(join(parts, f), "utf8").split("\n").filter(Boolean));
    await until(app, "the parts written", () => Promise.resolve(partRows().reduce((n, lines) => n + lines.length - 1, 0)), (n) => n === ROWS);
    for (const lines of partRows()) assert.equal(lines[0], "id,name,price,code");
    await press(app, "s");
    await until(app, "the export", () => Promise.resolve(existsSync(exported) && readFileSync(exported, "utf8").split("\n").filter(Boolean).length), (n) => n === ROWS + 1);
  });

  it("cancels an export quietly", async () => {
    await waitStatus(app, /^Showing/);
    answerDialogs(null);
    await press(app, "s");
    await new Promise((r) => setTimeout(r, 1500));
    const body = await bodyText(app);
    assert.doesNotMatch(body, /Failed to export CSV|Exporting CSV|is not an object|undefined/);
  });

  it("shows File Not Found when the table's file is gone", async () => {
    const gone = join(work, "gone.csv");
    writeFixture(gone, 5);
    execFileSync(binary, [gone], { env: app.env, timeout: 20000 });
    await until(app, "the second table", () => text(app, "[data-testid=table-name]"), (n) => n === "gone.csv");
    await waitStatus(app, /^Showing 1-5 of 5 rows/);
    rmSync(gone);
    await press(app, "r");
    await until(app, "the dialog", () => bodyText(app), (b) => b.includes("File Not Found") && b.includes(gone) && b.includes("Back to Tables"));
    await clickButton(app, "Back to Tables");
    await until(app, "the landing screen", () => bodyText(app), (b) => b.includes("Work with your"));
  });

  it("opens the SQL dialog at the smallest window size with the query and Execute in view and the focus in the query", async () => {
    await app.request("POST", app.s("/window/rect"), { width: 600, height: 400 });
    try {
      await until(app, "the small window", () => app.execute("return [innerWidth, innerHeight];").then((r) => r.value), ([w, h]) => w <= 600 && h <= 400);
      execFileSync(binary, [csv], { env: app.env, timeout: 20000 });
      await until(app, "sales.csv", () => text(app, "[data-testid=table-name]"), (n) => n === "sales.csv");
      await waitStatus(app, /^Showing/);
      await press(app, "k");
      await until(app, "the SQL dialog", () => bodyText(app), (b) => b.includes("SQL Query Builder"));
      await new Promise((r) => setTimeout(r, 300));
      const seen = await app.execute(`
        const inView = (el) => { const r = el.getBoundingClientRect(); return r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth && r.height > 0; };
        const query = document.querySelector("[name=sql-query]");
        const execute = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Execute");
        return { focused: document.activeElement === query, query: inView(query), execute: inView(execute) };`);
      assert.deepEqual(seen.value, { focused: true, query: true, execute: true });
      await app.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
    } finally {
      await app.request("POST", app.s("/window/rect"), { width: 1280, height: 800 });
    }
  });

  it("imports only the CSV of a drop of a .txt and a .csv", async () => {
    // The host's drop target delivers these events; here the page receives them as it would.
    const dropped = join(work, "dropped.csv");
    writeFixture(dropped, 3);
    await app.execute(`
      window.__GRIDWREN_EVENTS__.dispatch("drag-drop", { type: "over", position: { x: 200, y: 200 }, paths: [] });
      await new Promise((r) => setTimeout(r, 200));
      return document.body.innerText.includes("Drop CSV, JSON, JSONL, or Parquet files to import");`).then((r) => assert.deepEqual(r, { value: true }));
    await app.execute(
      `window.__GRIDWREN_EVENTS__.dispatch("drag-drop", { type: "drop", position: { x: 200, y: 200 }, paths: [${JSON.stringify(join(work, "notes.txt"))}, ${JSON.stringify(dropped)}] }); return true;`,
    );
    await until(app, "the dropped table", () => text(app, "[data-testid=table-name]"), (n) => n === "dropped.csv");
    const body = await bodyText(app);
    assert.match(body, /Unsupported file type: notes\.txt/);
    assert.doesNotMatch(body, /Drop CSV, JSON, JSONL, or Parquet files to import/);
  });

  it("imports a big JSON file at once and offers JSON Lines inside the app", async () => {
    const big = join(work, "events.json");
    const rows = 100001;
    writeFileSync(big, "[" + Array.from({ length: rows }, (_, i) => `{"id":${i + 1},"kind":"k${i % 7}"}`).join(",\n") + "]\n");
    execFileSync(binary, [big], { env: app.env, timeout: 20000 });
    // The table opens while the question waits: nothing blocks on the answer.
    await until(app, "the JSON table", () => text(app, "[data-testid=table-name]"), (n) => n === "events.json", 30000);
    await waitStatus(app, /^Showing 1-100 of 100,001 rows/);
    const body = await until(app, "the offer", () => bodyText(app), (b) => b.includes("This JSON file has 100,001 rows."));
    assert.match(body, /the JSONL copy is saved in \/.+\/converted\./);
    assert.doesNotMatch(body, /Importing files\.\.\./);
    await clickButton(app, "Convert");
    await until(app, "the conversion", () => bodyText(app), (b) => b.includes("Converted to JSONL format"), 60000);
    await press(app, "i");
    await until(app, "the entry as JSON Lines", () => bodyText(app), (b) => b.includes("JSONL File") && /converted\/events_\d+\.jsonl/.test(b));
    await app.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
  });
});
