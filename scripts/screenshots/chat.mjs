// The chat as a new user meets it, photographed in the real app: the account
// screen before and after a key is saved, a run at work (live steps), the run
// finished with its table, and the help screen; light and dark, 1280x800 and
// 600x400. The model is the fake model server and the page a local one, so
// nothing leaves the machine. Run by scripts/screenshots.sh chat.
import http from "node:http";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startFakeModelServer } from "../../tests/support/fake-model-server/server.mjs";
import { AppSession } from "../../tests/e2e/webdriver.mjs";

const out = process.env.GW_SHOTS_OUT ?? "docs/screenshots/chat";
mkdirSync(out, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const BROWSING = "specialized in browsing";

const page = `<!doctype html><html><head><title>Corner Shop</title></head><body>
  <h1>Corner Shop</h1><table id="products"><tr><th>Product</th><th>Price</th><th>Stock</th></tr>
  <tr><td>Widget "XL"</td><td>5.00</td><td>12</td></tr><tr><td>Gadget, small</td><td>7.50</td><td>3</td></tr>
  <tr><td>Sprocket</td><td>2.25</td><td>40</td></tr><tr><td>Flange</td><td>11.00</td><td>0</td></tr></table></body></html>`;
const site = http.createServer((_req, res) => res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(page));
await new Promise((r) => site.listen(0, "127.0.0.1", r));
const siteUrl = `http://127.0.0.1:${site.address().port}/products`;

// Slow enough at each step that the running state can be photographed.
const rows = [['Widget "XL"', 5, 12], ["Gadget, small", 7.5, 3], ["Sprocket", 2.25, 40], ["Flange", 11, 0]];
const fake = await startFakeModelServer({
  scenario: {
    rules: [
      { match: { contains: "Generate a concise, descriptive title" }, reply: { object: { title: "Corner Shop products", emoji: "🛒" } } },
      { match: { kind: "object", contains: "Widget" }, reply: { object: { name: "Corner Shop products", columns: ["Product", "Price", "Stock"], rows } } },
      {
        match: { system: BROWSING, toolResult: "generate_table" },
        reply: { text: "## Table Extracted: Corner Shop products\n\nThe shop lists **4 products**; *Flange* is out of stock.", delayMs: 12000 },
      },
      { match: { system: BROWSING, toolResult: "get_content" }, reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }], delayMs: 800 } },
      { match: { system: BROWSING, toolResult: "goto" }, reply: { toolCalls: [{ name: "get_content", args: {} }], delayMs: 800 } },
      { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goto", args: { url: siteUrl } }] } },
    ],
  },
});
process.env.GRIDWREN_OPENAI_BASE_URL = fake.baseUrls.openai;
process.env.GRIDWREN_SERVICE_URL = fake.baseUrls.service;

const app = await AppSession.start();
const run = async (script, args = []) => {
  const answer = await app.execute(script, args);
  if ("thrown" in answer) throw new Error(answer.thrown);
  return answer.value;
};
async function until(probe, what, timeoutMs = 30000) {
  for (const deadline = Date.now() + timeoutMs; ; await sleep(150)) {
    if (await run(probe).catch(() => false)) return;
    if (Date.now() > deadline) throw new Error(`screenshots: timed out waiting for ${what}`);
  }
}
const go = (hash) => run(`location.hash = ${JSON.stringify(hash)};`);
const type = (css, value) =>
  run(
    `const el = document.querySelector(${JSON.stringify(css)});
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
     el.dispatchEvent(new Event("input", { bubbles: true }));`,
  );
const size = (width, height) => app.request("POST", app.s("/window/rect"), { width, height }).then(() => sleep(500));
const theme = async (name) => {
  await run(`localStorage.setItem("theme", arguments[0]); document.documentElement.classList.remove("light", "dark"); document.documentElement.classList.add(arguments[0]); document.documentElement.style.colorScheme = arguments[0];`, [name]);
  await sleep(200);
};
const written = [];
async function shot(name, { keepNotices = false } = {}) {
  if (!keepNotices) await run(`document.querySelectorAll("[data-sonner-toast] [data-close-button]").forEach((b) => b.click());`);
  await sleep(600);
  const png = await app.request("GET", app.s("/screenshot"));
  const file = join(out, `${name}.png`);
  writeFileSync(file, Buffer.from(png, "base64"));
  written.push(file);
}
/** The same screen in both themes and both sizes. */
async function shotAll(name, sizes = [[1280, 800], [600, 400]]) {
  for (const t of ["light", "dark"]) {
    await theme(t);
    for (const [w, h] of sizes) {
      await size(w, h);
      await shot(`${name}-${t}-${w}x${h}`);
    }
  }
  await theme("light");
  await size(1280, 800);
}

try {
  await size(1280, 800);
  await until(`return !!document.querySelector("nav[aria-label=Sections]");`, "the shell");
  await go("#/account");
  await until(`return !!document.querySelector("#key-openai-input");`, "the account screen");
  await shotAll("account-new");
  await type("#key-openai-input", "sk-test-walkthrough");
  await run(`[...document.querySelectorAll("[data-testid=key-openai] button")].find((b) => b.textContent.trim() === "Save").click();`);
  await until(`return document.querySelector("[data-testid=provider-note]")?.textContent.startsWith("Used for");`, "the provider to be chosen");
  await shotAll("account");

  await go("#/chats");
  await until(`return !!document.querySelector("textarea[aria-label=Message]");`, "the chat screen");
  await shot("chat-new-light-1280x800");
  await type("textarea[aria-label=Message]", "List the products of the shop at " + siteUrl);
  await run(`document.querySelector("textarea[aria-label=Message]").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));`);
  // Running: the steps so far with their progress; the answer waits 12 s at the fake model.
  await until(`return (document.querySelector("[data-testid=reasoning-steps]")?.textContent ?? "").includes("get_content");`, "the live steps", 60000);
  await sleep(800);
  for (const t of ["light", "dark"]) {
    await theme(t);
    await shot(`chat-running-${t}-1280x800`);
  }
  await theme("light");
  await until(`return [...document.querySelectorAll("[data-testid=message]")].at(-1)?.textContent.includes("Table Extracted");`, "the answer", 60000);
  await until(`return !!document.querySelector("[data-testid=table-view]");`, "the table");
  await shotAll("chat-finished");

  await go("#/help");
  await until(`return document.body.innerText.includes("Keyboard Shortcuts") || document.body.innerText.includes("Shortcuts");`, "the help screen");
  await shotAll("help", [[1280, 800]]);
  console.log(written.join("\n"));
} finally {
  await app.stop();
  await fake.close();
  site.close();
}
