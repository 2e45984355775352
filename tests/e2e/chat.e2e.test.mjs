// The chat as a new user meets it, in the real app against the fake model
// server and a local page: enter a key, ask for a table, watch the steps,
// see the browser view over the Web tab and the table, copy it, sign out.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import http from "node:http";
import { join } from "node:path";
import { startFakeModelServer } from "../support/fake-model-server/server.mjs";
import { makeServiceToken } from "../support/fake-model-server/service.mjs";
import { AppSession } from "./webdriver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const BROWSING = "specialized in browsing";
// Native pickers cannot be driven: the host answers them from this file (one JSON answer per line) when
// the variable is set at start.
const DIALOG_ANSWERS = "GRIDWREN_TEST_DIALOG_ANSWERS";

/** Everything the app has logged so far (its log files under the session's folders). */
function hostLog(app) {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, name.name);
      if (name.isDirectory()) walk(path);
      else if (name.name.endsWith(".log")) files.push(path);
    }
  };
  walk(app.home);
  return files.map((f) => readFileSync(f, "utf8")).join("\n");
}

const call = (cmd, args = {}) => `return await window.webkit.messageHandlers.gridwren.postMessage(${JSON.stringify({ cmd, args })});`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A page with a table and a magenta background, so the view's pixels can be found on screen. */
function startSite() {
  const page = `<!doctype html><html><head><title>Shop</title></head>
    <body style="margin:0;background:#ff00ff;height:100vh">
    <table id="products"><tr><th>Product</th><th>Price</th></tr><tr><td>Widget "XL"</td><td>5</td></tr><tr><td>Gadget, small</td><td>7</td></tr></table>
    </body></html>`;
  const server = http.createServer((_req, res) => {
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
    res.end(page);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/shop` })));
}

const scenario = (pageUrl) => ({
  rules: [
    { match: { contains: "Generate a concise, descriptive title" }, reply: { object: { title: "Shop products", emoji: "🛒" } } },
    { match: { kind: "object", contains: "Widget" }, reply: { object: { name: "Products", columns: ["Product", "Price"], rows: [['Widget "XL"', 5], ["Gadget, small", 7]] } } },
    { match: { system: BROWSING, toolResult: "generate_table" }, reply: { text: "## Table Extracted: Products", delayMs: 1500 } },
    // Slow to decide on the table: the Web tab stays up (the table switches the preview to itself) long enough to check the view.
    { match: { system: BROWSING, toolResult: "get_content" }, reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }], delayMs: 6000 } },
    { match: { system: BROWSING, toolResult: "goto" }, reply: { toolCalls: [{ name: "get_content", args: {} }], delayMs: 300 } },
    { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goto", args: { url: pageUrl } }] } },
  ],
});

describe("chatting in the real app", () => {
  let app, fake, site, answersDir;

  const run = async (script, args) => {
    const r = await app.execute(script, args);
    if (r.thrown) throw new Error(r.thrown);
    return r.value;
  };
  const go = (hash) => run(`location.hash = ${JSON.stringify(hash)}; await new Promise((r) => setTimeout(r, 300));`);
  const exists = (css) => run(`return !!document.querySelector(${JSON.stringify(css)});`);
  const appears = async (css, timeoutMs = 15000) => {
    for (const deadline = Date.now() + timeoutMs; Date.now() < deadline; await sleep(200)) if (await exists(css)) return true;
    return false;
  };
  const waitUntil = async (what, probe, timeoutMs = 20000) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await probe();
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${typeof what === "function" ? await what() : what}`);
      await sleep(150);
    }
  };
  // React reads an input's value through its own setter; set it the way typing does.
  const type = (css, value) =>
    run(
      `const el = document.querySelector(${JSON.stringify(css)});
       const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
       el.dispatchEvent(new Event("input", { bubbles: true }));`,
    );
  const clickButton = (scopeCss, label) =>
    run(
      `const b = [...document.querySelectorAll(${JSON.stringify(scopeCss + " button")})].find((x) => x.textContent.trim() === ${JSON.stringify(label)});
       if (!b) throw new Error("no button " + ${JSON.stringify(label)}); b.click();`,
    );

  before(async () => {
    fake = await startFakeModelServer();
    site = await startSite();
    fake.setScenario(scenario(site.url));
    // OpenAI is called from the page itself, so the run needs nothing of the host's HTTP allow-list.
    process.env.GRIDWREN_OPENAI_BASE_URL = fake.baseUrls.openai;
    process.env.GRIDWREN_SERVICE_URL = fake.baseUrls.service;
    answersDir = mkdtempSync(join(tmpdir(), "gw-chat-dialogs-"));
    process.env[DIALOG_ANSWERS] = join(answersDir, "answers.jsonl");
    app = await AppSession.start();
    // The shell sends a fresh start to its first screen once it is up; a route set before that is overwritten.
    await appears("nav[aria-label=Sections]", 30000);
    await sleep(500);
    const config = await run("return window.__GRIDWREN_CONFIG__ ?? null;");
    assert.equal(config?.openaiBaseUrl, fake.baseUrls.openai, "the host hands GRIDWREN_OPENAI_BASE_URL to the front end");
  });
  after(async () => {
    await app?.stop();
    await fake?.close();
    site?.server.close();
  });

  it("a new user enters a key, asks for a table from a local page and gets steps, the view and the table", async () => {
    await go("#/account");
    await type("#key-openai-input", "test-key");
    await clickButton("[data-testid=key-openai]", "Save");
    await waitUntil("the provider to be chosen", () => run(`return document.querySelector("[data-testid=provider-note]")?.textContent.startsWith("Used for");`));

    await go("#/chats");
    await type("textarea[aria-label=Message]", "List the products of the shop");
    await run(`document.querySelector("textarea[aria-label=Message]").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));`);

    // While it runs: live steps with progress, and the Web tab with the view over its placeholder.
    await waitUntil("live reasoning steps", () => run(`return document.querySelector("[data-testid=reasoning-steps]")?.textContent.includes("Processing...");`));
    await run(`const tab = [...document.querySelectorAll("[role=tab]")].find((b) => b.textContent.trim() === "Web");
      tab.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));`);
    const chatId = await waitUntil("the chat id", () => run(`return JSON.parse(localStorage.getItem("chat-storage")).state.currentChatId;`));
    const label = `webview-${chatId}`;
    const views = await waitUntil("the chat's view", async () => {
      const list = await run(call("list_webviews"));
      return list.some((v) => v.label === label) ? list : null;
    });
    assert.ok(views.find((v) => v.label === label).url.startsWith(site.url));
    const placeholderText = () => run(`return document.querySelector("[data-testid=webview-placeholder]")?.textContent ?? "(no placeholder)";`);
    const rect = await waitUntil(async () => `the view to be placed (placeholder says: ${await placeholderText()})`, () =>
      run(`const el = document.querySelector("[data-testid=webview-placeholder]");
           if (!el || el.textContent.trim() !== "") return null;
           const r = el.getBoundingClientRect(); return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };`),
    );
    // The view's place on screen is checked by the placeholder: show_webview answered for exactly its
    // rectangle (above). A pixel comparison (readXwd) is left out: under Xvfb the embedded view's
    // area reads back black, and the page inside reports "hidden" whether shown or not, so whether it
    // is shown is read from the host's own record of each show_webview and hide_webview it carried out.
    assert.ok(rect.w > 0 && rect.h > 0);
    const shown = () => hostLog(app).split(`show_webview: Successfully shown webview '${label}'`).length - 1;
    const hidden = () => hostLog(app).split(`hide_webview: Successfully hidden webview '${label}'`).length - 1;
    await waitUntil("the host to show the view", () => shown() >= 1);

    // Finished: the answer replaces the progress message, stored as reasoning with progress 100.
    await waitUntil("the answer", () => run(`return [...document.querySelectorAll("[data-testid=message]")].at(-1)?.textContent.includes("Table Extracted: Products");`), 30000);
    const stored = await run(call("sql.select", { db: "sqlite:gridwren_local.db", query: "SELECT type, reasoning_progress FROM chat_messages WHERE chat_id = $1 AND is_user = 0", values: [chatId] }));
    assert.deepEqual(stored, [{ type: "reasoning", reasoning_progress: 100 }]);
    const title = await run(call("sql.select", { db: "sqlite:gridwren_local.db", query: "SELECT title FROM chats WHERE id = $1", values: [chatId] }));
    assert.deepEqual(title, [{ title: "Shop products" }]);

    // The Table tab came up with the new table; leaving the Web tab hid the view, and going back shows it again.
    await waitUntil("the table", () => exists("[data-testid=table-view]"));
    await waitUntil("the view to be hidden", () => hidden() >= 1);
    const openTab = (name) =>
      run(`[...document.querySelectorAll("[role=tab]")].find((b) => b.textContent.trim() === ${JSON.stringify(name)})
             .dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));`);
    const [shownBefore, hiddenBefore] = [shown(), hidden()];
    await openTab("Web");
    await waitUntil("the view to be shown again", () => shown() > shownBefore);
    await openTab("Table");
    await waitUntil("the view to be hidden again", () => hidden() > hiddenBefore);
    await waitUntil("the table", () => exists("[data-testid=table-view]"));
    await clickButton("[data-testid=table-view]", "Copy");
    await waitUntil("Copied!", () => run(`return document.querySelector("[data-testid=table-view]").textContent.includes("Copied!");`));
    const pasted = execFileSync("xclip", ["-o", "-selection", "clipboard"], { env: app.env, timeout: 10000 }).toString();
    assert.equal(pasted, '"Product","Price"\n"Widget ""XL""","5"\n"Gadget, small","7"');

    const target = join(answersDir, "products.csv");
    writeFileSync(process.env[DIALOG_ANSWERS], `${JSON.stringify(target)}\n`);
    await clickButton("[data-testid=table-view]", "Save");
    await waitUntil("the saved file", () => existsSync(target));
    assert.equal(readFileSync(target, "utf8"), pasted);
  });

  it("signs in by deep link to the service, syncs on focus once a minute, and signs out leaving nothing behind", async () => {
    const token = makeServiceToken({ email: "ann@example.com", name: "Ann Lee" });
    fake.setScenario({ ...scenario(site.url), service: { tokens: { [token]: "valid" }, subscription: { plan: "free" } } });
    fake.clearRequests();
    const link = `gridwren://auth/callback?token=${token}&mode=login`;
    // Delivered twice (a second launch each time): signed in once.
    execFileSync(process.env.GRIDWREN_BINARY, [link], { env: app.env, timeout: 20000 });
    execFileSync(process.env.GRIDWREN_BINARY, [link], { env: app.env, timeout: 20000 });
    await waitUntil("the signed-in user", () => run(`return JSON.parse(localStorage.getItem("user-storage") ?? "{}").state?.user?.email ?? null;`));
    await sleep(300);
    assert.equal(fake.requests({ endpoint: "verify" }).length, 1);
    assert.ok(!JSON.stringify(await run("return { ...localStorage };")).includes(token), "the token is not in local storage");

    await go("#/chats");
    await run(`window.dispatchEvent(new Event("focus")); window.dispatchEvent(new Event("focus"));`);
    await waitUntil("a sync", async () => fake.requests({ endpoint: "sync" }).length > 0);
    await sleep(300);
    assert.equal(fake.requests({ endpoint: "sync" }).length, 1, "the second focus within a minute does not sync");

    await run(`document.querySelector("[data-testid=user-menu]").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }));`);
    await waitUntil("the user menu", () => run(`return [...document.querySelectorAll("[role=menuitem]")].some((i) => i.textContent.trim() === "Log out");`));
    await run(`[...document.querySelectorAll("[role=menuitem]")].find((i) => i.textContent.trim() === "Log out").click();`);
    await waitUntil("the sign-in screen", () => run(`return location.hash === "#/login";`));
    await sleep(300);
    assert.equal(await run("return localStorage.length;"), 0);
    assert.equal(existsSync(join(app.env.XDG_CONFIG_HOME, "app.gridwren.desktop", "gridwren_local.db")), false);
    for (const name of ["openai-api-key", "gridwren-token", "user-token"]) {
      const r = await app.execute(call("secrets.get", { name }));
      assert.ok(r.value === null || r.thrown, `no ${name} left in the keyring`);
    }
  });
});
