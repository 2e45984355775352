// A workbook in the real app: an old .xls passed by the desktop opens as the
// table of its first sheet, the table's details switch to the second sheet,
// which opens as a table of its own, and SQL typed in the dialog runs over it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { AppSession } from "./webdriver.mjs";

const fixture = join(dirname(fileURLToPath(import.meta.url)), "..", "table", "fixtures", "two_sheets.xls");

const text = (app, css) => app.execute(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null;`).then((r) => r.value);
const bodyText = (app) => app.execute("return document.body.innerText;").then((r) => r.value);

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

const clickButton = (app, label) =>
  app.execute(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute("aria-label") === ${JSON.stringify(label)});
     if (!b) throw new Error("no button " + ${JSON.stringify(label)}); b.click(); return true;`,
  );
const status = (app) => text(app, "[data-testid=table-status]");
const waitStatus = (app, pattern, timeoutMs) => until(`status ${pattern}`, () => status(app), (s) => pattern.test(s ?? ""), timeoutMs);

describe("Excel workbooks", () => {
  let app, work;

  before(async () => {
    work = join(process.env.TMPDIR ?? "/tmp", `gw-excel-${process.pid}`);
    mkdirSync(work, { recursive: true });
    const book = join(work, "two_sheets.xls");
    copyFileSync(fixture, book);
    app = await AppSession.start({ args: [book] });
  });

  after(async () => {
    await app?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  it("opens a workbook, switches to its second sheet and queries it", async () => {
    // The first page waits for the table engine to start and convert the sheet.
    await waitStatus(app, /^Showing 1-2 of 2 rows/, 45000);
    assert.equal(await text(app, "[data-testid=table-name]"), "two_sheets.xls — Erste");

    await clickButton(app, "Table info");
    await until("the sheet switcher", () => bodyText(app), (b) => /Sheets/i.test(b ?? "") && (b ?? "").includes("Zweite"));
    await clickButton(app, "Zweite");
    await until("the second sheet's table", () => text(app, "[data-testid=table-name]"), (n) => n === "two_sheets.xls — Zweite");
    await waitStatus(app, /^Showing 1-5 of 5 rows/, 30000);

    await app.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true })); return true;`);
    await until("the SQL dialog", () => bodyText(app), (b) => (b ?? "").includes("SQL Query Builder"));
    await app.execute(
      `const el = document.querySelector('[name=sql-query]');
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(el, "SELECT sum(n) AS s FROM data");
       el.dispatchEvent(new Event("input", { bubbles: true })); return true;`,
    );
    await clickButton(app, "Execute");
    const cells = () =>
      app.execute(`return [...document.querySelectorAll("[role=grid][aria-label='Query results'] [role=gridcell]")].map((c) => c.textContent);`).then((r) => r.value);
    const outcome = await until("the sum or an error", async () => ((await bodyText(app)).match(/Error:\s*\n?.*/)?.[0] ?? (await cells())), (v) => typeof v === "string" || v.length > 0);
    assert.deepEqual(outcome, ["15"]);
  });
});
