// What a person waits for in the running app, measured in the page from the click (or key) to the frame after the
// answer is on screen: SQL in the dialog over a 10,000-row CSV and a 3,000,000-row Parquet file, and the grid's
// sort, later pages, filter, find, column profile and range copy on a 3,000,000-row CSV. See in_app.sh.
import { execFileSync } from "node:child_process";
import { readdirSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { until, value } from "./pageDriver.mjs";
import { AppSession, appIdentity } from "../../tests/e2e/webdriver.mjs";

const { BENCH_SMALL_CSV: smallCsv, BENCH_PARQUET: parquet, BENCH_CSV: bigCsv, BENCH_OUT: out } = process.env;
const RUNS = Number(process.env.RUNS ?? 7);
// PARTS=grid (or sql) measures one part only.
const PARTS = (process.env.PARTS ?? "sql,grid").split(",");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const spread = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return { min: s[0], median: m, max: s.at(-1) };
};

// Cells are found by aria-colindex, which counts the row number as column 1.
// In the page: run `act`, then wait (checking at every mutation and animation frame) until `done()` holds, and answer
// the milliseconds from just before `act` to the frame after `done()` first held.
const timedInPage = (act, done, timeoutMs = 60000) => `
  const done = () => { ${done} };
  const t0 = performance.now();
  ${act}
  await new Promise((resolve, reject) => {
    const limit = setTimeout(() => { observer.disconnect(); reject(new Error("no answer in ${timeoutMs} ms")); }, ${timeoutMs});
    const check = () => { if (done()) { observer.disconnect(); clearTimeout(limit); requestAnimationFrame(() => resolve()); } };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    check();
  });
  return performance.now() - t0;`;

// As timedInPage, for a page flip: answers [to the page in the document, to the frame after it], so the grid's
// own work and the display's frame can be told apart.
const timedFlipInPage = (act, done, timeoutMs = 60000) => `
  const done = () => { ${done} };
  const t0 = performance.now();
  ${act}
  return await new Promise((resolve, reject) => {
    const limit = setTimeout(() => { observer.disconnect(); reject(new Error("no answer in ${timeoutMs} ms")); }, ${timeoutMs});
    const check = () => {
      if (!done()) return;
      observer.disconnect(); clearTimeout(limit);
      const inDocument = performance.now() - t0;
      requestAnimationFrame(() => resolve([inDocument, performance.now() - t0]));
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    check();
  });`;

/** The page's animation frame interval while nothing happens: what any change waits for at most, on this display. */
const idleFrameJs = `
  const times = [];
  await new Promise((resolve) => { const tick = (t) => { times.push(t); if (times.length < 61) requestAnimationFrame(tick); else resolve(); }; requestAnimationFrame(tick); });
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  return gaps[Math.floor(gaps.length / 2)];`;

const clickButtonJs = (label) =>
  `[...document.querySelectorAll("button,[role=menuitem]")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute("aria-label") === ${JSON.stringify(label)}).click();`;
const setFieldJs = (name, text) => `{
  const el = document.querySelector('[name=${name}]');
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(text)});
  el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true })); }`;
const keyJs = (css, key, init = {}) =>
  `{ const el = ${css ? `document.querySelector(${JSON.stringify(css)})` : "document.activeElement ?? document.body"};
     el.focus?.(); el.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, bubbles: true, cancelable: true, ...${JSON.stringify(init)} })); }`;
const statusJs = `(document.querySelector("[data-testid=table-status]")?.textContent ?? "")`;
const cellJs = (row, col) =>
  `(document.querySelector('[role=grid] [role=row][data-row="${row}"] [role=gridcell][aria-colindex="${col}"]')?.textContent ?? "")`;
const firstCellJs = (col) => cellJs(0, col);

const progress = (what) => console.error(`${new Date().toISOString().slice(11, 19)} ${what}`);

async function openApp(file) {
  progress(`opening ${file}`);
  const app = await AppSession.start({ args: [file] });
  await app.request("POST", app.s("/timeouts"), { script: 300000 });
  await until("the first page", () => value(app, `return ${statusJs};`), (s) => s.startsWith("Showing 1-"), 300000);
  return app;
}

/** Runs `sql` RUNS times in the SQL dialog; each run selects its own number so the answer on screen is that run's. */
async function sqlInDialog(app, sql) {
  await value(app, `window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true })); return true;`);
  await until("the SQL dialog", () => value(app, `return !!document.querySelector("[name=sql-query]");`), (v) => v);
  const times = [];
  for (let run = 0; run <= RUNS; run++) {
    await value(app, `${setFieldJs("sql-query", sql.replace("$RUN", String(run)))} return true;`);
    const ms = await value(
      app,
      timedInPage(
        clickButtonJs("Execute"),
        `const c = document.querySelector("[role=grid][aria-label='Query results'] [role=gridcell]");
         const err = /Error:/.test(document.querySelector("[role=dialog]")?.innerText ?? "");
         if (err) throw new Error(document.querySelector("[role=dialog]").innerText);
         return c?.textContent === "${run}";`,
      ),
    );
    if (run > 0) times.push(ms); // run 0 starts the engine's reader for this file
    await sleep(200);
  }
  await value(app, `document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return true;`);
  return spread(times);
}

/** Whether the engine has written the columnar copy of a table (its file in the app's table cache). */
function copyReady(app) {
  const dir = join(app.env.XDG_CACHE_HOME, appIdentity().identifier, "tables");
  try {
    return readdirSync(dir).some((n) => /^columns\d*-.*\.duckdb$/.test(n));
  } catch {
    return false;
  }
}

async function gridTools(app) {
  const results = {};
  const action = async (label, act, done, timeoutMs) => {
    progress(label);
    results[label] = await value(app, timedInPage(act, done, timeoutMs));
  };
  // Sort by amount, descending (two clicks), then later pages of that sort.
  // In file order the first row's amount is 0 already; the second row's is 0 only once sorted (ids 0 and 100,000).
  await action("sort: first sorted page (ascending)", clickButtonJs("Sort by amount"), `return ${cellJs(1, 4)} === "0";`);
  await action("sort: first sorted page (descending)", clickButtonJs("Sort by amount"), `return ${firstCellJs(4)} === "999.99";`);
  // The app's own measure of each flip carries the page cache's counts: whether each flip found its page prefetched.
  const cacheHits = () => value(app, `return performance.getEntriesByName("gw-page-committed").at(-1)?.detail.hits ?? 0;`);
  const hitsBefore = await cacheHits();
  const pages = [];
  const inDocument = [];
  for (let p = 2; p <= 13; p++) {
    const from = ((p - 1) * 100 + 1).toLocaleString("en-US");
    const [dom, frame] = await value(app, timedFlipInPage(clickButtonJs("Next"), `return ${statusJs}.startsWith("Showing ${from}-");`));
    inDocument.push(dom);
    pages.push(frame);
    await sleep(Number(process.env.FLIP_GAP_MS ?? 150));
  }
  const served = (await cacheHits()) - hitsBefore;
  results["sort: later pages (12 flips) min/median/max"] = spread(pages);
  results["sort: later pages, of which to the page in the document"] = spread(inDocument);
  results["sort: later pages, flips whose page was prefetched"] = `${served} of 12`;
  // The same flips as a person makes them: Ctrl+] pressed for real (xdotool) every 300 ms, nothing else talking to
  // the page meanwhile. Each flip's time is the app's own measure, from the key's request for the page to the frame
  // after it is in the document (gw-page-shown).
  const window = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", "Grid Wren"], { env: app.env, timeout: 10000 })
    .toString().trim().split("\n")[0];
  execFileSync("xdotool", ["windowfocus", "--sync", window], { env: app.env, timeout: 5000 });
  const keyHitsBefore = await cacheHits();
  await value(app, `document.activeElement?.blur?.(); performance.clearMeasures("gw-page-shown"); performance.clearMeasures("gw-page-committed"); return true;`);
  const PRESSES = 20;
  for (let k = 0; k < PRESSES; k++) {
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+bracketright"], { env: app.env, timeout: 5000 });
    await sleep(300);
  }
  await sleep(500);
  const measured = await value(
    app,
    `return [performance.getEntriesByName("gw-page-committed").map((m) => m.duration), performance.getEntriesByName("gw-page-shown").map((m) => m.duration), ${statusJs}];`,
  );
  if (measured[1].length < PRESSES) throw new Error(`${PRESSES} key presses showed ${measured[1].length} pages (${measured[2]})`);
  results[`sort: later pages by ${PRESSES} real Ctrl+] presses, 300 ms apart, to the frame after`] = spread(measured[1]);
  results[`sort: later pages by ${PRESSES} real Ctrl+] presses, of which to the page in the document`] = spread(measured[0]);
  results[`sort: later pages by ${PRESSES} real Ctrl+] presses, whose page was prefetched`] = `${(await cacheHits()) - keyHitsBefore} of ${PRESSES}`;
  results["the page's animation frame interval when idle (median of 60)"] = await value(app, idleFrameJs);
  await value(app, `${clickButtonJs("Sort by amount")} return true;`); // back to file order
  await until("file order", () => value(app, `return ${firstCellJs(2)};`), (v) => v === "0");
  // Filter: category equals "north-0".
  await value(app, `${clickButtonJs("Filter")} return true;`);
  await value(app, `${clickButtonJs("Add filter")} return true;`);
  await value(app, `${setFieldJs("filter-column", "category")} return true;`);
  await value(app, `${setFieldJs("filter-op", "equals")} return true;`);
  await value(app, `${setFieldJs("filter-value", "north-0")} return true;`);
  await action("filter: first page and count", clickButtonJs("Add"), `return /filtered from 3,000,000/.test(${statusJs});`);
  await value(app, `${clickButtonJs("Remove filter category equals north-0")} return true;`);
  await until("unfiltered", () => value(app, `return ${statusJs};`), (s) => !/filtered/.test(s));
  // Find a label far down the table.
  await value(app, `${keyJs(null, "f", { ctrlKey: true })} return true;`);
  await until("the search box", () => value(app, `return !!document.querySelector("[name=table-search]");`), (v) => v);
  await value(app, `${setFieldJs("table-search", "item 2999998")} return true;`);
  await action(
    "find: to the first match",
    keyJs("[name=table-search]", "Enter"),
    `return [...document.querySelectorAll("[role=grid] [role=gridcell]")].some((c) => c.textContent === "item 2999998");`,
  );
  await value(app, `${keyJs("[name=table-search]", "Escape")} return true;`);
  // Profile a column from its header menu.
  await value(app, `${keyJs('[aria-label="Column menu amount"]', "Enter")} return true;`);
  await action("profile: one column", clickButtonJs("Profile"), `return /Distinct/.test(document.querySelector("[data-testid=column-profile]")?.innerText ?? "");`);
  await value(app, `${keyJs(null, "Escape")} return true;`);
  // Copy a range of cells: rows 1-10 (the rows on screen), category to qty (the row number is column 1).
  const cell = (row, col) => `[role=row][data-row="${row}"] [role=gridcell][aria-colindex="${col}"]`;
  const clickCell = (css, init = {}) =>
    `{ const el = document.querySelector(${JSON.stringify(css)});
       for (const type of ["mousedown", "mouseup", "click"]) el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...${JSON.stringify(init)} })); }`;
  // The grid numbers its rows by their place in the table; the page shown is the one the search moved to.
  const top = await value(app, `return Math.min(...[...document.querySelectorAll("[role=grid] [role=row][data-row]")].map((r) => Number(r.dataset.row)));`);
  await value(app, `${clickCell(cell(top, 3))} return true;`);
  await value(app, `${clickCell(cell(top + 9, 5), { shiftKey: true })} return true;`);
  // xclip stays behind to serve what it was given: it must not hold our pipes open.
  execFileSync("xclip", ["-selection", "clipboard"], { input: "", env: app.env, stdio: ["pipe", "ignore", "ignore"] });
  const t0 = Date.now();
  await value(app, `${keyJs(null, "c", { ctrlKey: true })} return true;`);
  const copied = await until(
    "the clipboard",
    () => execFileSync("xclip", ["-o", "-selection", "clipboard"], { env: app.env, timeout: 10000 }).toString(),
    (t) => t.split("\n").length === 10,
    20000,
  );
  results["copy: 10 × 3 cells to the clipboard (wall, over WebDriver)"] = Date.now() - t0;
  if (!/^[a-z]+-\d+\t/.test(copied)) throw new Error(`unexpected copy: ${copied.slice(0, 80)}`);
  return results;
}

const loadAtStart = loadavg().map((l) => l.toFixed(2)).join(" ");
const lines = [];
const fmt = (v) => (typeof v === "string" ? v : typeof v === "number" ? `${v.toFixed(1)} ms` : `${v.min.toFixed(1)} / ${v.median.toFixed(1)} / ${v.max.toFixed(1)} ms`);

let app;
if (PARTS.includes("sql")) {
app = await openApp(smallCsv);
try {
  lines.push(["SQL dialog, 10,000-row CSV, `SELECT $RUN AS run, count(*) … GROUP BY`, click to result (min / median / max)",
    fmt(await sqlInDialog(app, "SELECT $RUN AS run, category, count(*) AS n FROM data GROUP BY category ORDER BY n DESC LIMIT 5")), "< 100 ms"]);
} finally {
  await app.stop();
}
app = await openApp(parquet);
try {
  lines.push(["SQL dialog, 3,000,000-row Parquet, GROUP BY, click to result (min / median / max)",
    fmt(await sqlInDialog(app, "SELECT $RUN AS run, category, count(*) AS n, sum(amount) AS total FROM data GROUP BY category ORDER BY total DESC LIMIT 5")), "well under 1 s"]);
} finally {
  await app.stop();
}
}
if (PARTS.includes("grid")) {
app = await openApp(bigCsv);
try {
  const t0 = Date.now();
  await until("the columnar copy", () => copyReady(app), (v) => v, 600000);
  lines.push(["3,000,000-row CSV: the columnar copy written after opening (wall)", `${((Date.now() - t0) / 1000).toFixed(1)} s`, ""]);
  for (const [what, v] of Object.entries(await gridTools(app))) lines.push([`3,000,000-row CSV, copy present — ${what}`, fmt(v), ""]);
} finally {
  await app.stop();
}
}

const table = [
  `Measured ${new Date().toISOString().slice(0, 16)}Z on ${cpus().length} cores, load at start ${loadAtStart}, at end ${loadavg().map((l) => l.toFixed(2)).join(" ")}; ${RUNS} runs each after one that opens the file.`,
  "",
  "| what | figure | target |",
  "|---|---|---|",
  ...lines.map((l) => `| ${l.join(" | ")} |`),
  "",
].join("\n");
console.log(table);
if (out) writeFileSync(out, `# In the running app\n\nCommand: \`bash bench/workspace/in_app.sh\`.\n\n${table}`);
