// A long sitting in the real app: a table paged 500 times with real key
// presses (Ctrl+] and Ctrl+[ typed through the X server), jumps to the last
// and first page, tables opened and closed, SQL and catalogue reads in
// between. Afterwards the host must still be the same process and still
// answer right: the page's first cells and the table catalogue.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession, appIdentity } from "./webdriver.mjs";

const binary = process.env.GRIDWREN_BINARY;
const ROWS = 10000;
const PAGE = 100;
const PAGES = ROWS / PAGE;
const FLIPS = 500;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function writeTable(path, rows) {
  const lines = ["id,name,value,code"];
  for (let i = 1; i <= rows; i++) lines.push(`${i},item ${i},${(i * 1.5).toFixed(1)},C-${i}`);
  writeFileSync(path, lines.join("\n") + "\n");
}

const grouped = (n) => n.toLocaleString("en-US");
const pageStatus = (page, total = ROWS) =>
  new RegExp(`^Showing ${grouped(page * PAGE + 1)}-${grouped(Math.min((page + 1) * PAGE, total))} of ${grouped(total)} rows`);

const CATALOGUE = `SELECT lt.*, tf.filepath, tf.filesize, tf.modified_at
  FROM logical_tables lt LEFT JOIN table_files tf ON tf.table_id = lt.id ORDER BY lt.created_at`;

describe("a long sitting with one table and a few others", () => {
  let app, work, big, pid, window;
  const others = [];

  const text = (css) => app.execute(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null;`).then((r) => r.value);
  const status = () => text("[data-testid=table-status]");
  const bodyText = () => app.execute("return document.body.innerText;").then((r) => r.value);

  async function until(what, read, predicate, timeoutMs = 15000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await read();
      if (predicate(last)) return last;
      assert.ok(app.appProcesses().includes(pid), `the host died while waiting for ${what}`);
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
      await sleep(20);
    }
  }
  // A WebDriver error after the host died says little; name the death instead.
  const hostAlive = () => app.appProcesses().includes(pid);
  async function whileAlive(body) {
    assert.ok(hostAlive(), "the host process is not running");
    try {
      await body();
    } catch (e) {
      if (!hostAlive()) throw new Error(`the host process died: ${e.message}`);
      throw e;
    }
  }
  const waitStatus = (pattern) => until(`status ${pattern}`, status, (s) => pattern.test(s ?? ""));

  // A host command through the bridge, as the front end calls it.
  const call = (cmd, args) =>
    app
      .execute(`return await window.webkit.messageHandlers[window.__GRIDWREN_CONFIG__.bridgeHandler].postMessage(arguments[0]);`, [{ cmd, args }])
      .then((r) => {
        if ("thrown" in r) throw new Error(`${cmd}: ${r.thrown}`);
        return r.value;
      });

  const xdotool = (...args) => execFileSync("xdotool", args.map(String), { env: app.env, timeout: 10000 }).toString().trim();
  // A key press as the keyboard makes it: X server → GTK → WebKit → the page.
  const pressCtrl = (keysym) => xdotool("key", "--clearmodifiers", `ctrl+${keysym}`);

  const clickButton = (label) =>
    app.execute(
      `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]);
       if (!b) throw new Error("no button " + arguments[0]); b.click(); return true;`,
      [label],
    );
  const setField = (name, value) =>
    app.execute(
      `const el = document.querySelector('[name=' + arguments[0] + ']');
       const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
       el.dispatchEvent(new Event("input", { bubbles: true })); return true;`,
      [name, value],
    );
  // The row number and the first cell of the grid's first row.
  const firstRow = () =>
    app.execute(`return document.querySelector("[role=grid] [role=row][data-row='0']")?.innerText.trim().split(/\\s+/).slice(0, 2) ?? null;`).then((r) => r.value);

  async function expectPage(page) {
    await waitStatus(pageStatus(page));
    const first = String(page * PAGE + 1);
    await until(`first row ${first}`, firstRow, (cells) => Array.isArray(cells) && cells[1] === first);
  }

  async function jumpTo(page) {
    await app.execute(`const b = [...document.querySelectorAll("button")].find((b) => /^Page [\\d,]+$/.test(b.textContent.trim()));
      if (!b) throw new Error("no page button"); b.click(); return true;`);
    await until("the go-to field", () => app.execute("return !!document.querySelector('[name=go-to-page]');").then((r) => r.value), (v) => v);
    await setField("go-to-page", String(page + 1));
    await clickButton("Go");
    await expectPage(page);
  }

  async function focusWindow() {
    xdotool("windowfocus", "--sync", window);
  }

  async function checkCatalogue(expected) {
    const rows = await call("sql.select", { db: "sqlite:gridwren_local.db", query: CATALOGUE, values: [] });
    assert.deepEqual(
      rows.map((r) => ({ name: r.name, filepath: r.filepath, num_rows: r.num_rows, columns: JSON.parse(r.column_names ?? "null"), keys: Object.keys(r).length })),
      expected.map((t) => ({ name: t.name, filepath: t.path, num_rows: t.rows, columns: ["id", "name", "value", "code"], keys: 11 })),
    );
    for (const r of rows) assert.match(r.id, /^table-\d+-[0-9a-z]{9}$/);
  }

  async function checkEngine() {
    const [sql, meta] = await Promise.all([
      call("execute_sql", { csvData: null, inputPath: big, sql: "SELECT count(*) AS n, sum(id) AS s, max(code) AS c FROM data" }),
      call("get_file_metadata", { filePath: big }),
    ]);
    assert.match(sql.csvData, /10000/);
    assert.match(sql.csvData, /50005000/);
    assert.match(sql.csvData, /C-9999/);
    assert.equal(meta.num_rows, ROWS);
    assert.deepEqual(meta.column_names, ["id", "name", "value", "code"]);
  }

  // Sixty calls at once from the page, as the sidebar, the table view and the
  // SQL dialog make them together: catalogue reads and pages, each answer checked there.
  async function burst() {
    const { value: wrong } = await app.execute(
      `const [big, query, rows] = arguments;
       const bridge = window.webkit.messageHandlers[window.__GRIDWREN_CONFIG__.bridgeHandler];
       const wrong = [];
       await Promise.all(Array.from({ length: 60 }, async (_, i) => {
         try {
           if (i % 3 === 0) {
             const found = await bridge.postMessage({ cmd: "sql.select", args: { db: "sqlite:gridwren_local.db", query, values: [] } });
             const entry = found.find((r) => r.filepath === big);
             if (!entry || Object.keys(entry).length !== 11 || entry.name !== "big.csv" || entry.num_rows !== rows) wrong.push(JSON.stringify(found).slice(0, 300));
           } else {
             const page = (i * 7) % 100;
             const data = await bridge.postMessage({ cmd: "get_table_data", args: { filepath: big, page, pageSize: 100 } });
             if (String(data.data.id[0]) !== String(page * 100 + 1) || data.data.code[99] !== "C-" + (page * 100 + 100)) wrong.push("page " + page + ": " + JSON.stringify(data).slice(0, 200));
           }
         } catch (e) {
           wrong.push(String(e && e.message));
         }
       }));
       return wrong;`,
      [big, CATALOGUE, ROWS],
    );
    assert.deepEqual(wrong, []);
  }

  before(async () => {
    work = join(process.env.TMPDIR ?? "/tmp", `gw-stress-${process.pid}`);
    mkdirSync(work, { recursive: true });
    big = join(work, "big.csv");
    writeTable(big, ROWS);
    for (const [name, rows] of [["second.csv", 250], ["third.csv", 40], ["fourth.csv", 1200]]) {
      const path = join(work, name);
      writeTable(path, rows);
      others.push({ name, path, rows });
    }
    app = await AppSession.start({ args: [big] });
    window = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${appIdentity().productName}$`], { env: app.env, timeout: 20000 })
      .toString()
      .trim()
      .split("\n")[0];
    // The host itself, not its table engine or the session's helpers.
    pid = app.appProcesses().find((p) => {
      try {
        const argv = readFileSync(`/proc/${p}/cmdline`, "utf8").split("\0");
        return argv[0] === binary && argv.includes("--automation");
      } catch {
        return false;
      }
    });
    assert.ok(pid, "the host process is found");
  });

  after(async () => {
    await app?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("pages the table 500 times with key presses and jumps, with SQL and catalogue reads in between", () =>
    whileAlive(async () => {
      await expectPage(0);
      await focusWindow();
      let page = 0;
      let direction = 1;
      for (let flip = 1; flip <= FLIPS; flip++) {
        if ((direction > 0 && page === PAGES - 1) || (direction < 0 && page === 0)) direction = -direction;
        pressCtrl(direction > 0 ? "bracketright" : "bracketleft");
        page += direction;
        await waitStatus(pageStatus(page));
        if (flip % 25 === 0) await expectPage(page);
        // Other answers on the bridge while pages come and go, as the sidebar and the SQL dialog make them.
        if (flip % 20 === 0) await Promise.all([checkCatalogue([{ name: "big.csv", path: big, rows: ROWS }]), checkEngine()]);
        if (flip % 50 === 25) await burst();
        if (flip % 100 === 50) {
          await jumpTo(PAGES - 1);
          await jumpTo(0);
          await jumpTo(page);
          await focusWindow();
        }
      }
    }));

  it("runs a query in the SQL dialog between pages", () =>
    whileAlive(async () => {
      await focusWindow();
      pressCtrl("k");
      await until("the SQL dialog", bodyText, (b) => b.includes("SQL Query Builder"));
      await setField("sql-query", "SELECT id, code FROM data WHERE id IN (1, 5000, 10000) ORDER BY id");
      await clickButton("Execute");
      await until("the result", () => text("[data-testid=sql-results-title]"), (s) => /^Results \(3 rows\)/.test(s ?? ""));
      const body = await bodyText();
      for (const code of ["C-1", "C-5000", "C-10000"]) assert.match(body, new RegExp(`\\b${code}\\b`));
      await app.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
      await until("the dialog closed", bodyText, (b) => !b.includes("SQL Query Builder"));
    }));

  it("opens and closes other tables, paging each", () =>
    whileAlive(async () => {
      for (const other of others) {
        execFileSync(binary, [other.path], { env: app.env, timeout: 20000 });
        await until(`table ${other.name}`, () => text("[data-testid=table-name]"), (n) => n === other.name);
        await waitStatus(pageStatus(0, other.rows));
        if (other.rows > PAGE) {
          await focusWindow();
          pressCtrl("bracketright");
          await waitStatus(pageStatus(1, other.rows));
        }
      }
      await checkCatalogue([{ name: "big.csv", path: big, rows: ROWS }, ...others]);
      // Close (delete from the catalogue) all but the last one opened.
      for (const other of others.slice(0, -1)) {
        await clickButton(`Delete table ${other.name}`);
        await until("the confirmation", bodyText, (b) => b.includes("Delete Table"));
        await clickButton("Delete");
        await until(`${other.name} gone`, () => app.execute(`return [...document.querySelectorAll("ul[aria-label=Tables] li")].map((li) => li.innerText);`).then((r) => r.value), (items) => Array.isArray(items) && !items.some((t) => t.startsWith(other.name)));
      }
      await checkCatalogue([{ name: "big.csv", path: big, rows: ROWS }, others.at(-1)]);
    }));

  it("is still the same host afterwards, and its answers are right", () =>
    whileAlive(async () => {
      assert.ok(app.appProcesses().includes(pid), "the host process is alive");
      // Back to the big table from the sidebar, where it is listed with its size.
      const items = await app.execute(`return [...document.querySelectorAll("ul[aria-label=Tables] li")].map((li) => li.innerText.replace(/\\s+/g, " ").trim());`).then((r) => r.value);
      assert.ok(items.includes("big.csv 10,000 rows · 4 columns"), JSON.stringify(items));
      await app.execute(`const b = [...document.querySelectorAll("ul[aria-label=Tables] li button")].find((b) => b.innerText.startsWith("big.csv"));
        b.click(); return true;`);
      await until("the big table", () => text("[data-testid=table-name]"), (n) => n === "big.csv");
      await waitStatus(/^Showing [\d,]+-[\d,]+ of 10,000 rows/);
      await jumpTo(0);
      await jumpTo(PAGES - 1);
      await focusWindow();
      pressCtrl("bracketleft");
      await expectPage(PAGES - 2);
      await checkEngine();
      await checkCatalogue([{ name: "big.csv", path: big, rows: ROWS }, others.at(-1)]);
      await burst();
      const page = await call("get_table_data", { filepath: big, page: 37, pageSize: PAGE });
      assert.equal(page.total_rows, ROWS);
      assert.deepEqual(page.columns, ["id", "name", "value", "code"]);
      assert.equal(page.data.id.length, PAGE);
      assert.deepEqual([String(page.data.id[0]), page.data.code[0], page.data.code.at(-1)], [String(37 * PAGE + 1), `C-${37 * PAGE + 1}`, `C-${38 * PAGE}`]);
      assert.ok(app.appProcesses().includes(pid), "the host process is alive");
    }));
});
