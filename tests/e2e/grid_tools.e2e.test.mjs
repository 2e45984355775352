// The table screen as a data tool in the real app, on a generated CSV: sort by a
// header, filter to a subset (a column condition and a SQL condition), find a
// value across pages, profile a column and copy a range of cells to the desktop
// clipboard as tab-separated text.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "./webdriver.mjs";

const ROWS = 1000;

// price = (id * 37) % 1000 / 4 gives every price once, out of id order; city repeats every 7 rows.
const CITIES = ["Bern", "Zürich", "Basel", "Genève", "Luzern", "Chur", "Sion"];
const priceOf = (id) => ((id * 37) % 1000) / 4;
function writeFixture(path) {
  const lines = ["id,city,price,day"];
  for (let id = 1; id <= ROWS; id++) {
    const day = new Date(Date.UTC(2024, 0, 1 + (id % 365))).toISOString().slice(0, 10);
    lines.push(`${id},${CITIES[id % 7]},${priceOf(id)},${day}`);
  }
  writeFileSync(path, lines.join("\n") + "\n");
}

async function until(what, read, predicate, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await read();
    if (predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe("grid tools", () => {
  let app, work;
  const run = (body) =>
    app.execute(body).then((r) => {
      if (r.thrown) throw new Error(r.thrown);
      return r.value;
    });
  const status = () => run(`return document.querySelector("[data-testid=table-status]")?.textContent ?? "";`);
  const waitStatus = (pattern, timeoutMs) => until(`status ${pattern}`, status, (s) => pattern.test(s), timeoutMs);
  /** The text of the grid's rows on the page shown: one array of cell texts per row, the row number first. */
  const gridRows = () =>
    run(`return [...document.querySelectorAll("[role=grid] [role=row][data-row]")]
      .sort((a, b) => Number(a.dataset.row) - Number(b.dataset.row))
      .map((r) => [...r.querySelectorAll("[role=rowheader],[role=gridcell]")].map((c) => c.textContent));`);
  const click = (css, init = {}) =>
    run(`const el = document.querySelector(${JSON.stringify(css)}); if (!el) throw new Error("nothing at ${css.replaceAll('"', "'")}");
      for (const type of ["mousedown", "mouseup", "click"]) el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...${JSON.stringify(init)} }));
      return true;`);
  const clickButton = (label) =>
    run(`const b = [...document.querySelectorAll("button,[role=menuitem]")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute("aria-label") === ${JSON.stringify(label)});
      if (!b) throw new Error("no button " + ${JSON.stringify(label)}); b.click(); return true;`);
  const setField = (name, value) =>
    run(`const el = document.querySelector('[name=${name}]');
      const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
      el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true })); return true;`);
  const key = (css, keyName, init = {}) =>
    run(`const el = ${css ? `document.querySelector(${JSON.stringify(css)})` : "document.activeElement ?? document.body"};
      el.focus?.(); el.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(keyName)}, bubbles: true, cancelable: true, ...${JSON.stringify(init)} })); return true;`);
  const clipboardText = () => execFileSync("xclip", ["-o", "-selection", "clipboard"], { env: app.env, timeout: 10000 }).toString();

  before(async () => {
    work = join(process.env.TMPDIR ?? "/tmp", `gw-grid-tools-${process.pid}`);
    mkdirSync(work, { recursive: true });
    const csv = join(work, "prices.csv");
    writeFixture(csv);
    app = await AppSession.start({ args: [csv] });
  });

  after(async () => {
    await app?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  it("sorts by a header click, descending on the second", async () => {
    // The first page waits for the table engine to start; on a loaded machine that alone can take many seconds.
    await waitStatus(/^Showing 1-100 of 1,000 rows/, 45000);
    await clickButton("Sort by price");
    await until("ascending prices", gridRows, (rows) => rows[0]?.[3] === "0" && rows[1]?.[3] === "0.25");
    await clickButton("Sort by price");
    await until("descending prices", gridRows, (rows) => rows[0]?.[3] === "249.75");
    const header = await run(`return document.querySelector("[role=columnheader][data-column=price]").getAttribute("aria-sort");`);
    assert.equal(header, "descending");
    // The row counter follows the view: the next page carries on down the sort.
    await clickButton("Next");
    await waitStatus(/^Showing 101-200 of 1,000 rows/);
    const second = await gridRows();
    assert.equal(second[0][3], String(priceOf([...Array(ROWS).keys()].map((i) => i + 1).sort((a, b) => priceOf(b) - priceOf(a))[100])));
    await clickButton("Previous");
    await waitStatus(/^Showing 1-100 of 1,000 rows/);
  });

  it("filters by a column condition and a SQL condition, sort kept", async () => {
    await clickButton("Filter");
    await clickButton("Add filter");
    await setField("filter-column", "city");
    await setField("filter-op", "equals");
    await setField("filter-value", "Zürich");
    await clickButton("Add");
    const zurich = [...Array(ROWS).keys()].map((i) => i + 1).filter((id) => CITIES[id % 7] === "Zürich");
    await waitStatus(new RegExp(`^Showing 1-100 of ${zurich.length} rows \\(filtered from 1,000\\)`));
    let rows = await gridRows();
    assert.ok(rows.every((r) => r[2] === "Zürich"));
    assert.equal(rows[0][3], String(Math.max(...zurich.map(priceOf))));
    await setField("view-condition", "price < 10");
    await key("[name=view-condition]", "Enter");
    const cheap = zurich.filter((id) => priceOf(id) < 10);
    await waitStatus(new RegExp(`^Showing 1-${cheap.length} of ${cheap.length} rows \\(filtered from 1,000\\)`));
    rows = await gridRows();
    assert.deepEqual(rows.map((r) => Number(r[3])), cheap.map(priceOf).sort((a, b) => b - a));
    // A condition that is not one expression over the table is refused with the engine's words.
    await setField("view-condition", "1=1; DROP TABLE data");
    await key("[name=view-condition]", "Enter");
    await until("the refusal", () => run(`return document.querySelector("[data-testid=filter-error]")?.textContent ?? "";`), (t) => t !== "");
    await clickButton("Clear SQL condition");
    await waitStatus(new RegExp(`^Showing 1-100 of ${zurich.length} rows \\(filtered from 1,000\\)`));
  });

  it("finds a value on another page and shows it", async () => {
    await clickButton("Remove filter city equals Zürich");
    await waitStatus(/^Showing 1-100 of 1,000 rows/);
    await key(null, "f", { ctrlKey: true });
    await until("the search box", () => run(`return !!document.querySelector("[name=table-search]");`), (v) => v);
    await setField("table-search", "2024-12-30");
    await key("[name=table-search]", "Enter");
    // Day 364 of the fixture is the one row with that date; the view is still sorted by price, descending.
    await until("the match", gridRows, (rows) => rows.some((r) => r[4] === "2024-12-30"));
    // The count is the engine's second answer and may follow the row onto the screen.
    const count = await until("the match count", () => run(`return document.querySelector("[data-testid=search-count]")?.textContent ?? "";`), (t) => t !== "");
    assert.equal(count, `${[...Array(ROWS).keys()].filter((i) => (i + 1) % 365 === 364).length} matching rows`.replace(/^1 matching rows$/, "1 matching row"));
    await key("[name=table-search]", "Escape");
    await until("the search closed", () => run(`return !!document.querySelector("[name=table-search]");`), (v) => !v);
  });

  it("profiles a column from its header menu", async () => {
    await key(`[aria-label="Column menu city"]`, "Enter");
    await clickButton("Profile");
    const profile = await until("the profile", () => run(`return document.querySelector("[data-testid=column-profile]")?.innerText ?? "";`), (t) => /Distinct/.test(t), 20000);
    assert.match(profile, /Rows\s+1,000/);
    assert.match(profile, /Distinct\s+(≈ )?7/);
    assert.match(profile, /Most frequent/);
    await key(null, "Escape");
  });

  it("copies a range of cells as tab-separated text", async () => {
    await clickButton("Sort by price"); // descending → unsorted
    await waitStatus(/^Showing 1-100 of 1,000 rows/);
    await until("file order", gridRows, (rows) => rows[0]?.[1] === "1");
    await click(`[role=row][data-row="1"] [role=gridcell][aria-colindex="3"]`);
    await click(`[role=row][data-row="3"] [role=gridcell][aria-colindex="4"]`, { shiftKey: true });
    await key(null, "c", { ctrlKey: true });
    const expected = [2, 3, 4].map((id) => `${CITIES[id % 7]}\t${priceOf(id)}`).join("\n");
    await until("the clipboard", async () => clipboardText(), (t) => t === expected);
  });
});
