// The app's frame in the real window: a chat created in the local database
// shows in the sidebar and is deleted through its confirmation; the theme
// toggle changes the root's class; Ctrl+2 and Ctrl+1 switch sections.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import * as webdriver from "./webdriver.mjs";

const { AppSession } = webdriver;
// The bridge's name comes with the binary's identity where the harness can read it.
const bridgeHandler = webdriver.appIdentity?.().bridgeHandler ?? "gridwren";
const DATABASE = "sqlite:gridwren_local.db";

describe("the shell in the real app", () => {
  let app;
  const run = async (script, args) => {
    const answer = await app.execute(script, args);
    if ("thrown" in answer) throw new Error(answer.thrown);
    return answer.value;
  };
  const host = (cmd, args = {}) =>
    run(`return await window.webkit.messageHandlers.${bridgeHandler}.postMessage(arguments[0]);`, [{ cmd, args }]);
  const sql = async (kind, query, values = []) => host(`sql.${kind}`, { db: await host("sql.load", { db: DATABASE }), query, values });
  const waitUntil = async (what, probe, timeoutMs = 15000) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await probe();
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  // Script clicks: the driver offers no native input for this embedding.
  const click = (selector) => run(`const el = document.querySelector(arguments[0]); if (!el) throw new Error("nothing at " + arguments[0]); el.click();`, [selector]);
  const clickButton = (label, within = "body") =>
    run(
      `const b = [...document.querySelector(arguments[1]).querySelectorAll("button, [role=menuitem]")].find((e) => e.textContent.trim() === arguments[0]);
       if (!b) throw new Error("no button " + arguments[0]); b.click();`,
      [label, within],
    );
  const press = (key) => run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: arguments[0], ctrlKey: true, bubbles: true, cancelable: true }));`, [key]);
  const chatEntries = () => run(`return [...document.querySelectorAll("ul[aria-label=Chats] > li > button:first-child")].map((b) => b.textContent);`);

  before(async () => {
    app = await AppSession.start();
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    await app?.stop();
  });

  it("opens on the tables workspace with the sidebar", async () => {
    await waitUntil("the tables landing", async () => (await run("return location.hash;")) === "#/tables");
    await waitUntil("the empty table list", () => run(`return document.body.textContent.includes("No tables yet");`));
  });

  it("lists a chat stored in the local database and deletes it through the confirmation", async () => {
    const now = Date.now();
    await sql("execute", "INSERT INTO chats (id, title, emoji, created_at, updated_at) VALUES ($1, $2, $3, $4, $4)", ["e2e-chat", "Stories from the web", "📰", now]);
    await click("nav[aria-label=Sections] button[aria-label=Chats]");
    await waitUntil("the chat in the sidebar", async () => (await chatEntries()).includes("📰Stories from the web"));
    assert.equal(await run("return location.hash;"), "#/chats");

    await click(`button[aria-label="Delete chat Stories from the web"]`);
    await waitUntil("the confirmation", () => run(`return document.querySelector("[role=alertdialog]")?.textContent ?? null;`)).then((text) =>
      assert.match(text, /Delete Chat.*Are you sure you want to delete this chat\? This action cannot be undone\./s),
    );
    await clickButton("Delete", "[role=alertdialog]");
    await waitUntil("the chat gone from the list", async () => !(await chatEntries()).includes("📰Stories from the web"));
    assert.deepEqual(await sql("select", "SELECT count(*) AS n FROM chats WHERE id = $1", ["e2e-chat"]), [{ n: 0 }]);
  });

  it("toggles the theme from the user menu: the root's class and the stored choice change", async () => {
    const rootClass = () => run("return document.documentElement.className;");
    assert.equal(await rootClass(), "light");
    const openMenu = () =>
      run(`document.querySelector("[data-testid=user-menu]").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }));`);
    await openMenu();
    await waitUntil("the user menu", () => run(`return !!document.querySelector("[role=menu]");`));
    await clickButton("Dark mode", "[role=menu]");
    await waitUntil("the dark class", async () => (await rootClass()) === "dark");
    assert.equal(await run(`return localStorage.getItem("theme");`), "dark");
    assert.equal(await run(`return getComputedStyle(document.documentElement).colorScheme;`), "dark");
    // The host paints the next start's window from the choice the page leaves in the data folder.
    const themeFile = join(app.env.XDG_DATA_HOME, webdriver.appIdentity().identifier, "theme");
    await waitUntil("the theme file", () => existsSync(themeFile) && readFileSync(themeFile, "utf8") === "dark");

    await openMenu();
    await waitUntil("the user menu", () => run(`return !!document.querySelector("[role=menu]");`));
    await clickButton("Light mode", "[role=menu]");
    await waitUntil("the light class", async () => (await rootClass()) === "light");
  });

  // Emoji must come from the colour emoji font: a glyph no font has is drawn as an empty box, and an emoji
  // without that font looks the same. Each emoji's pixels in a real screenshot are compared with that box.
  it("draws emoji in colour, not as empty boxes, in both themes", async () => {
    await press("2");
    await waitUntil("the welcome message", () => run(`return document.body.innerText.includes("Hello! 👋");`));
    const setTheme = (theme) =>
      run(`localStorage.setItem("theme", arguments[0]); document.documentElement.className = arguments[0];`, [theme]);
    for (const theme of ["light", "dark"]) {
      await setTheme(theme);
      // Places, next to the welcome message, the glyphs to look at in the app's text and monospace fonts: a
      // greeting and status marks as the chat shows them, and a code point no font has (the empty box).
      const boxes = await run(`
        document.getElementById("emoji-probe")?.remove();
        const probe = document.createElement("div");
        probe.id = "emoji-probe";
        probe.style.cssText = "position: fixed; left: 400px; top: 200px; z-index: 99999; font-size: 28px; line-height: 40px; padding: 8px;";
        probe.className = "bg-background text-foreground";
        const glyphs = [["sans", "👋"], ["sans", "✅"], ["sans", "\u{10FFFD}"], ["mono", "⚙️"], ["mono", "📄"], ["mono", "\u{10FFFD}"]];
        for (const [font, glyph] of glyphs) {
          const span = document.createElement("span");
          span.className = font === "mono" ? "font-mono" : "font-sans";
          span.textContent = glyph;
          span.style.display = "inline-block";
          probe.appendChild(span);
        }
        document.body.appendChild(probe);
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50)));
        return [...probe.children].map((el, i) => { const r = el.getBoundingClientRect(); return { font: glyphs[i][0], glyph: glyphs[i][1], x: r.x, y: r.y, w: r.width, h: r.height }; });
      `);
      // Reads the probe's pixels off a fresh screenshot. Under load the first capture can predate the frame that
      // draws the probe, so a capture that does not yet show the glyphs is taken again a few times; a missing
      // colour font fails every capture.
      const capture = async () => {
        const png = await app.request("GET", app.s("/screenshot"));
        return run(
          `const img = new Image();
           img.src = "data:image/png;base64," + arguments[0];
           await img.decode();
           const scale = img.width / window.innerWidth;
           const canvas = document.createElement("canvas");
           canvas.width = img.width; canvas.height = img.height;
           const ctx = canvas.getContext("2d");
           ctx.drawImage(img, 0, 0);
           return arguments[1].map((b) => {
             const w = Math.max(1, Math.round(b.w * scale)), h = Math.max(1, Math.round(b.h * scale));
             return Array.from(ctx.getImageData(Math.round(b.x * scale), Math.round(b.y * scale), w, h).data);
           });`,
          [png, boxes],
        );
      };
      const coloured = (rgba) => {
        let n = 0;
        for (let i = 0; i < rgba.length; i += 4) if (Math.max(rgba[i], rgba[i + 1], rgba[i + 2]) - Math.min(rgba[i], rgba[i + 1], rgba[i + 2]) > 60) n++;
        return n;
      };
      const differing = (a, b) => {
        let n = 0;
        const len = Math.min(a.length, b.length);
        for (let i = 0; i < len; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 60) n++;
        return n / (len / 4);
      };
      const problems = (pixels) => {
        const found = [];
        for (const font of ["sans", "mono"]) {
          const emptyBox = pixels[boxes.findIndex((b) => b.font === font && b.glyph === "\u{10FFFD}")];
          if (coloured(emptyBox) !== 0) found.push(`${theme}: the empty box (${font}) has colour`);
          boxes.forEach((b, i) => {
            if (b.font !== font || b.glyph === "\u{10FFFD}") return;
            if (coloured(pixels[i]) <= 20) found.push(`${theme}: ${b.glyph} (${font}) is not drawn in colour`);
            if (differing(pixels[i], emptyBox) <= 0.15) found.push(`${theme}: ${b.glyph} (${font}) looks like the empty box`);
          });
        }
        return found;
      };
      let found = problems(await capture());
      for (let attempt = 1; attempt < 5 && found.length > 0; attempt++) {
        await new Promise((r) => setTimeout(r, 300));
        found = problems(await capture());
      }
      await run(`document.getElementById("emoji-probe")?.remove();`);
      assert.deepEqual(found, []);
    }
    await setTheme("light");

    // The emoji font has digits too (for keycaps): numbers must still come from the text fonts, not be drawn
    // with the emoji font's wide digits.
    const widths = await run(`
      const width = (family) => {
        const span = document.createElement("span");
        span.style.cssText = "position: fixed; font-size: 20px; white-space: pre;";
        if (family.startsWith("font-")) span.className = family; else span.style.fontFamily = family;
        span.textContent = "0123456789";
        document.body.appendChild(span);
        const w = span.getBoundingClientRect().width;
        span.remove();
        return w;
      };
      return { emoji: width('"Noto Color Emoji"'), sans: width("font-sans"), mono: width("font-mono"), plain: width("sans-serif") };
    `);
    assert.ok(widths.sans < widths.emoji * 0.8, `digits in the text font: ${JSON.stringify(widths)}`);
    assert.ok(widths.mono < widths.emoji * 0.8, `digits in the monospace font: ${JSON.stringify(widths)}`);
  });

  it("switches sections with Ctrl+2 and Ctrl+1", async () => {
    await press("2");
    await waitUntil("the chat screen", async () => (await run("return location.hash;")) === "#/chats");
    await press("1");
    await waitUntil("the tables workspace", async () => (await run("return location.hash;")) === "#/tables");
  });
});
