// The main view's content security policy in the real app: the page may
// connect to the configured model endpoints it calls itself and nowhere else,
// and the host's own scripts (the configuration, the bridge) still run.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { AppSession } from "./webdriver.mjs";

// Answers every request, from any origin, so that only the policy can refuse one.
function startOpenServer() {
  const server = createServer((req, res) => {
    res.writeHead(200, { "access-control-allow-origin": "*", "content-type": "application/json" });
    res.end(JSON.stringify({ path: req.url }));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Fetches `url` from the page; answers the status, or the error and any policy violation it caused.
const FETCH = `
  const url = a[0];
  const violations = [];
  const seen = (e) => violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI });
  document.addEventListener("securitypolicyviolation", seen);
  try {
    const response = await fetch(url);
    return { status: response.status, body: await response.json(), violations };
  } catch (e) {
    await new Promise((r) => setTimeout(r, 200));
    return { error: e.name, violations };
  } finally {
    setTimeout(() => document.removeEventListener("securitypolicyviolation", seen), 300);
  }`;

describe("content security policy of the main view", () => {
  let app, server, origin;
  before(async () => {
    server = await startOpenServer();
    origin = `http://127.0.0.1:${server.address().port}`;
    process.env.GRIDWREN_OPENAI_BASE_URL = `${origin}/openai/v1`;
    process.env.GRIDWREN_GROQ_BASE_URL = `${origin}/groq/v1`;
    app = await AppSession.start();
    await app.waitFor("nav[aria-label=Sections]");
  });
  after(async () => {
    await app?.stop();
    server?.close();
    delete process.env.GRIDWREN_OPENAI_BASE_URL;
    delete process.env.GRIDWREN_GROQ_BASE_URL;
  });

  it("lets the page reach the configured model endpoints", async () => {
    for (const path of ["/openai/v1/models", "/groq/v1/chat/completions"]) {
      const { value } = await app.execute(FETCH, [origin + path]);
      assert.deepEqual(value, { status: 200, body: { path }, violations: [] }, path);
    }
  });

  it("refuses every other address, even on the same server", async () => {
    const refused = [`${origin}/elsewhere`, `${origin}/openai/v2/models`, "http://127.0.0.1:9/x"];
    for (const url of refused) {
      const { value } = await app.execute(FETCH, [url]);
      assert.equal(value.error, "TypeError", url);
      assert.deepEqual(value.violations, [{ directive: "connect-src", blocked: url }], url);
    }
  });

  it("keeps the host's configuration script and the bridge working", async () => {
    const { value } = await app.execute(`
      const config = window.__GRIDWREN_CONFIG__;
      const version = await window.webkit.messageHandlers[config.bridgeHandler].postMessage({ cmd: "app.version", args: {} });
      return { openai: config.openaiBaseUrl, version, configVersion: config.version };`);
    assert.equal(value.openai, `${origin}/openai/v1`);
    assert.match(value.version, /^\d+\.\d+\.\d+/);
    assert.equal(value.version, value.configVersion);
  });

  it("refuses inline scripts in the page", async () => {
    const { value } = await app.execute(`
      window.__inlineRan = false;
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true";
      document.body.appendChild(s);
      await new Promise((r) => setTimeout(r, 100));
      return window.__inlineRan;`);
    assert.equal(value, false);
  });
});
