// A PostgreSQL table in the real app: connect (the password goes to the
// session's keyring), open the million-row table, page to its end, count it,
// and run a GROUP BY from the SQL dialog on the server.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "../e2e/webdriver.mjs";

const PASSWORD = "reader-secret-7Qx";
const port = Number(readFileSync(join(process.env.GW_TEST_PG_DIR, "port"), "utf8"));

async function until(what, read, predicate, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await read();
    if (predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe("remote tables", () => {
  let app;
  const bodyText = () => app.execute("return document.body.innerText;").then((r) => r.value);
  const text = (css) => app.execute(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null;`).then((r) => r.value);
  const click = (label) =>
    app.execute(
      `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
       if (!b) throw new Error("no button " + ${JSON.stringify(label)}); b.click(); return true;`,
    );
  const setField = (name, value) =>
    app.execute(
      `const el = document.querySelector('[name=${name}]');
       const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
       el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true })); return true;`,
    );

  before(async () => {
    app = await AppSession.start();
    await until("the tables workspace", bodyText, (t) => /Connect to database/.test(t ?? ""));
  });
  after(async () => {
    await app?.stop();
  });

  it("connects, pages to the end, counts, and answers a GROUP BY from the server", async () => {
    await click("Connect to database");
    await until("the form", bodyText, (t) => t.includes("Save and connect"));
    await setField("db-host", "127.0.0.1");
    await setField("db-port", String(port));
    await setField("db-database", "postgres");
    await setField("db-user", "gw_reader");
    await setField("db-password", PASSWORD);
    await setField("db-tls", "require");
    await click("Test connection");
    await until("the test", () => text("[role=status]"), (s) => /^Connected to PostgreSQL 15/.test(s ?? ""));
    await click("Save and connect");
    await until("the table list", bodyText, (t) => /about 1,000,000 rows/.test(t ?? ""));
    await app.execute(
      `[...document.querySelectorAll("[aria-label=Tables] button")].find((b) => b.textContent.startsWith("public.big")).click(); return true;`,
    );
    const summary = () => text("[data-testid=remote-summary]");
    await until("the first page", summary, (s) => /^Showing 1-100 of about 1,000,000 rows$/.test(s ?? ""), 30000);
    await click("Last");
    await until("the last page", summary, (s) => /^Showing 999,901-1,000,000 of about 1,000,000 rows$/.test(s ?? ""));
    await click("Count rows");
    await until("the count", summary, (s) => s === "Showing 999,901-1,000,000 of 1,000,000 rows");

    await click("SQL");
    await until("the SQL dialog", bodyText, (b) => b.includes("SQL Query Builder"));
    await setField("sql-query", "SELECT grp, count(*) AS n FROM data GROUP BY grp ORDER BY grp");
    await click("Execute");
    const cells = () =>
      app.execute(`return [...document.querySelectorAll("[role=grid][aria-label='Query results'] [role=gridcell]")].map((c) => c.textContent);`).then((r) => r.value);
    const shown = await until("the server's answer", cells, (c) => Array.isArray(c) && c.length >= 34);
    assert.deepEqual(shown.slice(0, 4), ["0", "58823", "1", "58824"]);

    // A long query is stopped on the server from the dialog.
    await setField("sql-query", "SELECT pg_sleep(30) FROM data LIMIT 1");
    await click("Execute");
    await until("the query running", bodyText, (b) => b.includes("Running..."));
    await new Promise((r) => setTimeout(r, 500));
    await click("Stop");
    await until("the stop", () => text("[role=alert]"), (a) => /the job was cancelled; nothing was changed/.test(a ?? ""), 10000);

    // The password is in the keyring only: no file the app wrote holds it.
    const holding = [];
    const walk = (dir) => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        const info = statSync(path, { throwIfNoEntry: false });
        if (!info) continue;
        if (info.isDirectory()) walk(path);
        else if (info.isFile() && readFileSync(path).includes(PASSWORD)) holding.push(path);
      }
    };
    for (const dir of [app.env.XDG_CONFIG_HOME, app.env.XDG_DATA_HOME, app.env.XDG_STATE_HOME, app.env.XDG_CACHE_HOME, app.env.HOME]) if (dir) walk(dir);
    assert.deepEqual(holding, []);
  });
});
