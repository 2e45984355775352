// Every shortcut the help screen lists, pressed as a person would (X key events from xdotool into the focused
// window), on every screen it is listed for: the general ones on the tables landing, one table and the chat
// screen; the table ones on a table; the SQL dialog's in the dialog. And the toasts those actions raise lie over
// no control, at the window's default size and at its smallest.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { AppSession, appIdentity } from "./webdriver.mjs";

const binary = process.env.GRIDWREN_BINARY;
const DATABASE = "sqlite:gridwren_local.db";

function writeCsv(path, rows) {
  const lines = ["id,name,price"];
  for (let i = 1; i <= rows; i++) lines.push(`${i},item ${i},${i * 2}`);
  writeFileSync(path, lines.join("\n") + "\n");
}

describe("keyboard shortcuts in the real app", () => {
  let app, work, answersFile, windowId, tableHash;
  const bridge = appIdentity().bridgeHandler;
  const run = async (script, args = []) => {
    const answer = await app.execute(script, args);
    if ("thrown" in answer) throw new Error(answer.thrown);
    return answer.value;
  };
  const host = (cmd, args = {}) => run(`return await window.webkit.messageHandlers.${bridge}.postMessage(arguments[0]);`, [{ cmd, args }]);
  const count = async (table) => {
    const db = await host("sql.load", { db: DATABASE });
    const [row] = await host("sql.select", { db, query: `SELECT count(*) AS n FROM ${table}`, values: [] });
    return row.n;
  };
  const waitUntil = async (what, probe, timeoutMs = 15000) => {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await probe();
      if (last) return last;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const xdotool = (...args) => execFileSync("xdotool", args, { env: app.env, timeout: 10000 }).toString().trim();
  /** A real key press into the app's window: focus it, then type the chord. */
  const press = (chord) => {
    xdotool("windowfocus", "--sync", windowId);
    xdotool("key", "--clearmodifiers", chord);
  };
  const hash = () => run("return location.hash;");
  const goTo = async (path) => {
    await run(`location.hash = arguments[0]; document.activeElement?.blur?.();`, [path]);
    await waitUntil(`the screen ${path}`, async () => (await hash()) === `#${path}` && (await run(`return !!document.querySelector("nav[aria-label=Sections]") && !document.querySelector("main [aria-busy=true]");`)));
  };
  const dialogText = () => run(`return [...document.querySelectorAll("[role=dialog], [role=alertdialog]")].map((d) => d.textContent).join("\\n");`);
  const toasts = () => run(`return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent).join("\\n");`);
  const dismissToasts = () => run(`for (const b of document.querySelectorAll("[data-sonner-toast] [data-close-button]")) b.click();`);
  const status = () => run(`return document.querySelector("[data-testid=table-status]")?.textContent ?? "";`);
  const panelShown = () => run(`return !!document.querySelector("aside[aria-label]");`);
  const closeDialogs = async () => {
    if ((await dialogText()) === "") return;
    press("Escape");
    await waitUntil("the dialog closed", async () => (await dialogText()) === "");
  };
  const answerNextDialog = (answer) => appendFileSync(answersFile, JSON.stringify(answer) + "\n");

  before(async () => {
    work = join(process.env.TMPDIR ?? "/tmp", `gw-shortcuts-${process.pid}`);
    mkdirSync(work, { recursive: true });
    writeCsv(join(work, "orders.csv"), 250);
    answersFile = join(work, "dialog-answers.jsonl");
    writeFileSync(answersFile, "");
    process.env.GRIDWREN_TEST_DIALOG_ANSWERS = answersFile;
    app = await AppSession.start({ args: [join(work, "orders.csv")] });
    await waitUntil("the opened table", async () => /^Showing 1-100 of 250 rows/.test(await status()), 30000);
    tableHash = (await hash()).slice(1);
    windowId = xdotool("search", "--sync", "--onlyvisible", "--name", "^Grid Wren$").split("\n")[0];
  });

  after(async () => {
    await app?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  const screens = () => ({ landing: "/tables", table: tableHash, chats: "/chats" });

  describe("general shortcuts, from every screen with the sidebar", () => {
    for (const screen of ["landing", "table", "chats"]) {
      it(`Ctrl+B folds and unfolds the list panel on the ${screen} screen`, async () => {
        await goTo(screens()[screen]);
        assert.equal(await panelShown(), true);
        press("ctrl+b");
        await waitUntil("the panel folded", async () => !(await panelShown()));
        press("ctrl+b");
        await waitUntil("the panel back", () => panelShown());
      });

      it(`Ctrl+N starts a new chat from the ${screen} screen`, async () => {
        await goTo(screens()[screen]);
        const before = await count("chats");
        press("ctrl+n");
        await waitUntil("a new chat", async () => (await count("chats")) === before + 1);
        await waitUntil("the chat screen", async () => (await hash()) === "#/chats");
        const [newest] = await host("sql.select", { db: await host("sql.load", { db: DATABASE }), query: "SELECT title FROM chats ORDER BY created_at DESC LIMIT 1", values: [] });
        assert.equal(newest.title, "Untitled Chat");
      });

      it(`Ctrl+O opens a file from the ${screen} screen`, async () => {
        await goTo(screens()[screen]);
        const file = join(work, `from-${screen}.csv`);
        writeCsv(file, 3);
        answerNextDialog(file);
        press("ctrl+o");
        // The picked file is imported and opened.
        await waitUntil("the new table shown", async () => (await run(`return document.querySelector("[data-testid=table-name]")?.textContent ?? "";`)) === `from-${screen}.csv`, 20000);
        assert.match(await hash(), /^#\/tables\/./);
        await dismissToasts();
      });
    }
  });

  describe("table view shortcuts, on a table", () => {
    const cases = [
      ["Ctrl+I shows the details panel", "ctrl+i", () => waitUntil("the details", async () => /Metadata/.test(await dialogText()))],
      ["Ctrl+] and Ctrl+[ turn the page", "ctrl+bracketright", async () => {
        await waitUntil("page 2", async () => /^Showing 101-200 of 250 rows/.test(await status()));
        press("ctrl+bracketleft");
        await waitUntil("page 1", async () => /^Showing 1-100 of 250 rows/.test(await status()));
      }],
      ["Ctrl+C copies the rows", "ctrl+c", async () => {
        await waitUntil("the copy toast", async () => /Copied 100 rows to clipboard/.test(await toasts()));
        const copied = execFileSync("xclip", ["-o", "-selection", "clipboard"], { env: app.env, timeout: 5000 }).toString();
        assert.match(copied, /^id,name,price\r?\n1,item 1,2\r?\n/);
      }],
      ["Ctrl+D opens the split", "ctrl+d", () => waitUntil("the split dialog", async () => /Split CSV File/.test(await dialogText()))],
      ["Ctrl+K opens SQL", "ctrl+k", () => waitUntil("the SQL dialog", async () => /SQL Query/.test(await dialogText()))],
      ["Ctrl+S exports the table", "ctrl+s", async () => {
        await waitUntil("the export", async () => /CSV exported successfully/.test(await toasts()));
        assert.match(readFileSync(join(work, "export.csv"), "utf8"), /^id,name,price\r?\n/);
      }, () => answerNextDialog(join(work, "export.csv"))],
      ["Ctrl+R refreshes", "ctrl+r", () => waitUntil("the refresh", async () => /Table data refreshed/.test(await toasts()))],
      ["Ctrl+F opens the search, Escape closes it", "ctrl+f", async () => {
        await waitUntil("the search box focused", () => run(`return document.activeElement?.getAttribute("name") === "table-search";`));
        press("Escape");
        await waitUntil("the search box closed", () => run(`return !document.querySelector("[name=table-search]");`));
      }],
    ];
    for (const [name, chord, check, prepare] of cases) {
      it(name, async () => {
        await goTo(tableHash);
        await waitUntil("the first page", async () => /^Showing 1-100 of 250 rows/.test(await status()));
        await dismissToasts();
        prepare?.();
        press(chord);
        await check();
        await closeDialogs();
      });
    }
  });

  it("Ctrl+Enter runs the query in the SQL dialog", async () => {
    await goTo(tableHash);
    await waitUntil("the first page", async () => /^Showing 1-100 of 250 rows/.test(await status()));
    press("ctrl+k");
    await waitUntil("the SQL dialog", async () => /SQL Query/.test(await dialogText()));
    // The query is put in as the field's input (typed text races the key below); the shortcut itself is pressed.
    await run(
      `const field = document.querySelector("[name=sql-query]");
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, "SELECT count(*) AS n, max(price) AS top FROM data");
       field.dispatchEvent(new Event("input", { bubbles: true }));
       field.focus();`,
    );
    await waitUntil("the query in the field", () => run(`return document.querySelector("[name=sql-query]").value.startsWith("SELECT count");`));
    press("ctrl+Return");
    await waitUntil("the result", () => run(`return !!document.querySelector("[data-testid=sql-results-title]");`), 20000);
    assert.match(await run(`return document.querySelector("section[aria-label=Results]").innerText;`), /\b250\b[\s\S]*\b500\b/);
    await closeDialogs();
  });

  describe("toasts cover no control", () => {
    // Every visible control outside the toasts that a toast's box overlaps: any control, or only the window's
    // chrome (rail, headers, tabs, a dialog's title and close button) and the message field.
    const ANY_CONTROL = "button, a[href], input, textarea, select, [role=tab], [role=menuitem]";
    const CHROME =
      "nav button, header button, header a[href], [role=tab], [role=dialog] button[aria-label=Close], [role=dialog] h2, textarea[aria-label=Message], button[aria-label='Send message'], button[aria-label='Upload file']";
    const coveredControls = (selector) =>
      run(`
        const toasts = [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.getBoundingClientRect());
        if (!toasts.length) return null;
        const controls = [...document.querySelectorAll(arguments[0])]
          // Controls behind an open modal dialog are out of reach (hidden from the page's user) until it closes.
          .filter((el) => !el.closest("[data-sonner-toaster], [aria-hidden=true], [inert]") && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden");
        const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        return controls
          .filter((el) => { const r = el.getBoundingClientRect(); return r.width > 0 && r.height > 0 && toasts.some((t) => overlaps(t, r)); })
          .map((el) => el.getAttribute("aria-label") || el.textContent.trim().slice(0, 30) || el.tagName);
      `, [selector]);
    const settled = async (what) => {
      await waitUntil(what, async () => /\S/.test(await toasts()));
      await new Promise((r) => setTimeout(r, 600)); // the toast's entry motion
    };
    const sizes = [
      [1280, 800],
      [600, 400],
    ];
    for (const [width, height] of sizes) {
      const cases = [
        ["an import's", async () => {
          const file = join(work, `toast-${width}.csv`);
          writeCsv(file, 3);
          answerNextDialog(file);
          press("ctrl+o");
          await waitUntil("the import toast", async () => /Imported: toast-/.test(await toasts()), 20000);
        }],
        ["a refresh's", async () => {
          await goTo(tableHash);
          await waitUntil("the first page", async () => /^Showing 1-100 of 250 rows/.test(await status()));
          press("ctrl+r");
        }],
        ["a query's, over the SQL dialog", async () => {
          await goTo(tableHash);
          await waitUntil("the first page", async () => /^Showing 1-100 of 250 rows/.test(await status()));
          press("ctrl+k");
          await waitUntil("the SQL dialog", async () => /SQL Query/.test(await dialogText()));
          await run(
            `const field = document.querySelector("[name=sql-query]");
             Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, "SELECT id, name FROM data LIMIT 3");
             field.dispatchEvent(new Event("input", { bubbles: true }));
             field.focus();`,
          );
          press("ctrl+Return");
        }],
        ["a chat's, with no provider set up", async () => {
          await goTo("/chats");
          await run(
            `const field = document.querySelector("textarea[aria-label=Message]");
             Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, "hello");
             field.dispatchEvent(new Event("input", { bubbles: true }));
             field.focus();`,
          );
          press("Return");
        }],
      ];
      for (const [name, raise] of cases) {
        it(`${name} toast at ${width}×${height}`, async () => {
          xdotool("windowsize", "--sync", windowId, String(width), String(height));
          // Both sides: a toast placed while the height is still the old one can land on the message field.
          await waitUntil("the window size", async () => (await run("return [window.innerWidth, window.innerHeight];")).join("x") === `${width}x${height}`);
          await dismissToasts();
          await waitUntil("no toast", async () => (await toasts()) === "");
          await raise();
          await settled(`${name} toast`);
          // At the smallest size a dialog fills the window and the chat's messages fill the screen: there any
          // place covers some scrolling content, and the chrome and the message field are what must stay clear.
          const filled = (name.includes("dialog") || name.includes("chat")) && height <= 400;
          assert.deepEqual(await coveredControls(filled ? CHROME : ANY_CONTROL), []);
          await dismissToasts();
          await closeDialogs();
        });
      }
    }
  });
});
