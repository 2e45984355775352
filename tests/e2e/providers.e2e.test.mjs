// Model calls from the real app to the fake model server for every provider,
// with base URLs handed over by the host from the GRIDWREN_* settings, and keys
// kept in the keyring: a saved key survives a restart and is found in no local
// storage entry, no log line and no file under the app's folders.
//
// Runs inside its own session bus with a throwaway GNOME Keyring (see CMakeLists.txt).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { AppSession, startWebDriver } from "./webdriver.mjs";
import { bundleInAppEntry } from "./in_app_bundle.mjs";
import { makeServiceToken, startFakeModelServer } from "../support/fake-model-server/server.mjs";

const PROVIDERS = ["gemini", "openai", "groq", "openrouter", "ollama", "gridwren"];
// Short enough for a test, long enough that an immediate answer on a busy machine is never cut.
const SILENCE_LIMIT_SECONDS = 3;
const KEYS = { gemini: "e2e-gemini-key-5b1f", openai: "e2e-openai-key-93ac", groq: "e2e-groq-key-7d20", openrouter: "e2e-openrouter-key-c4e8" };
const TOKEN = makeServiceToken({ email: "ann@example.org", name: "Ann Example" });
const SECRETS = [...Object.values(KEYS), TOKEN];

// An app session over a home that outlives it, so a second start is a restart.
async function startAt(home) {
  const env = { ...process.env, XDG_CONFIG_HOME: join(home, "config"), XDG_DATA_HOME: join(home, "data"), XDG_STATE_HOME: join(home, "state"), XDG_CACHE_HOME: join(home, "cache") };
  const { driver, base } = await startWebDriver(env);
  const session = new AppSession(base, driver, home, env);
  const created = await session.request("POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: process.env.GRIDWREN_BINARY, args: ["--automation"] } } },
  });
  session.id = created.sessionId;
  await session.request("POST", session.s("/timeouts"), { script: 60000 });
  return session;
}

// Ends the app but keeps its folders (AppSession.stop would remove them).
async function endKeepingHome(session) {
  const keep = session.home;
  session.home = mkdtempSync(join(tmpdir(), "gw-e2e-discard-"));
  await session.stop();
  session.home = keep;
}

function filesUnder(dir) {
  const found = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const info = statSync(path, { throwIfNoEntry: false });
    if (info?.isDirectory()) found.push(...filesUnder(path));
    else if (info?.isFile()) found.push(path);
  }
  return found;
}

describe("model providers in the real app", () => {
  let models;
  let entry;
  let home;
  let app;

  // Loads the entry into the page once per app start; later calls reuse it. The bundle is the
  // automation script itself: the page's content security policy admits no script from elsewhere.
  const load = async () => {
    const answer = await app.execute(`${entry}\n;window.__gwProvidersEntry = __gwProvidersEntryModule.inAppProviders; return true;`);
    assert.equal(answer.thrown, undefined, `the page refused the test's entry: ${answer.thrown}`);
  };
  const inPage = async (body, args = []) => {
    const answer = await app.execute(`const p = window.__gwProvidersEntry; const rest = a; ${body}`, args);
    assert.equal(answer.thrown, undefined, `failed in the page: ${answer.thrown}`);
    return answer.value;
  };

  before(async () => {
    entry = await bundleInAppEntry("agents/providers/testing/inAppProviders.ts", "__gwProvidersEntryModule");
    models = await startFakeModelServer({
      scenario: {
        keys: { gemini: KEYS.gemini, openai: KEYS.openai, groq: KEYS.groq, openrouter: KEYS.openrouter },
        service: { tokens: { [TOKEN]: "valid" } },
        rules: [
          { match: { lastUser: "say nothing" }, reply: { text: "too late", delayMs: 8000 } },
          ...PROVIDERS.map((p) => ({ match: { provider: p, lastUser: `ping ${p}` }, reply: { text: `pong from ${p}` } })),
        ],
      },
    });
    process.env.GRIDWREN_GEMINI_BASE_URL = models.baseUrls.gemini;
    process.env.GRIDWREN_OPENAI_BASE_URL = models.baseUrls.openai;
    process.env.GRIDWREN_GROQ_BASE_URL = models.baseUrls.groq;
    process.env.GRIDWREN_OPENROUTER_BASE_URL = models.baseUrls.openrouter;
    process.env.GRIDWREN_SERVICE_URL = models.baseUrls.service;
    process.env.GRIDWREN_MODEL_TIMEOUT_SECONDS = String(SILENCE_LIMIT_SECONDS);
    home = mkdtempSync(join(tmpdir(), "gw-e2e-providers-"));
    app = await startAt(home);
    await load();
  });

  after(async () => {
    if (app) await endKeepingHome(app).catch(() => {});
    await models?.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  let hostConfig = null;

  it("receives the base URLs from the host", async () => {
    hostConfig = (await app.execute("return window.__GRIDWREN_CONFIG__ ?? null;")).value;
    const config = await inPage("return p.config();");
    assert.deepEqual(
      [config.geminiBaseUrl, config.openaiBaseUrl, config.groqBaseUrl, config.openrouterBaseUrl, config.serviceUrl],
      [models.baseUrls.gemini, models.baseUrls.openai, models.baseUrls.groq, models.baseUrls.openrouter, models.baseUrls.service],
    );
  });

  it("saves the keys in the keyring and signs in", async () => {
    const saved = await inPage("return await p.saveKeys(rest[0], rest[1]);", [
      { ...KEYS, ollamaBaseUrl: models.baseUrls.ollama },
      { email: "ann@example.org", name: "Ann Example", token: TOKEN },
    ]);
    assert.equal(saved.keyring.status, "available", JSON.stringify(saved.keyring));
    assert.deepEqual(saved.written, [true, true, true, true, true]);
  });

  it("reaches the fake server with the right request for each of the six providers", async () => {
    for (const provider of PROVIDERS) {
      models.clearRequests();
      const result = await inPage("return await p.call(rest[0], rest[1]);", [provider, `ping ${provider}`]);
      // A refusal here means the host's HTTP allow-list lacks this provider's address (docs/providers.md).
      assert.deepEqual(result, { text: `pong from ${provider}` }, provider);
      const [sent] = models.requests({ endpoint: "generate" });
      assert.equal(sent.provider, provider);
      assert.equal(sent.normalized.system, "End-to-end check.", provider);
      const auth = {
        gemini: () => assert.equal(sent.headers["x-goog-api-key"], KEYS.gemini),
        openai: () => assert.equal(sent.headers.authorization, `Bearer ${KEYS.openai}`),
        groq: () => assert.equal(sent.headers.authorization, `Bearer ${KEYS.groq}`),
        openrouter: () => assert.equal(sent.headers.authorization, `Bearer ${KEYS.openrouter}`),
        ollama: () => assert.equal(sent.headers.authorization, undefined),
        gridwren: () => assert.equal(sent.headers["x-gridwrenn-token"], TOKEN),
      };
      auth[provider]();
      // GPT-5 family: no temperature; everyone else keeps it.
      assert.equal(sent.body.temperature ?? sent.body.generationConfig?.temperature, provider === "openai" ? undefined : 0.5, provider);
    }
  });

  it("stops a call that sends nothing after the host's time limit, sent directly or through the host", async () => {
    assert.equal(hostConfig.modelTimeoutSeconds, SILENCE_LIMIT_SECONDS);
    // OpenAI goes straight from the web view; Ollama always through the host's HTTP facility.
    for (const [provider, name] of [["openai", "OpenAI"], ["ollama", "Ollama"]]) {
      const started = Date.now();
      const result = await inPage("return await p.call(rest[0], rest[1]);", [provider, "say nothing"]);
      assert.deepEqual(
        result,
        { error: `No answer from ${name} for ${SILENCE_LIMIT_SECONDS} seconds; the request was stopped (setting GRIDWREN_MODEL_TIMEOUT_SECONDS)` },
        provider,
      );
      assert.ok(Date.now() - started < 7000, `${provider} took ${Date.now() - started} ms`);
    }
  });

  it("keeps the keys across a restart, and writes them to no local storage entry, log line or file", async () => {
    const storage = await app.execute("return Object.keys(localStorage).map((k) => k + '=' + localStorage.getItem(k));");
    for (const secret of SECRETS) assert.ok(!storage.value.some((e) => e.includes(secret)), `a secret is in local storage: ${storage.value}`);

    await endKeepingHome(app);
    app = await startAt(home);
    await load();
    const restored = await inPage("return await p.restored();");
    // The secrets come back from the keyring, whatever the web view kept of its local storage.
    assert.deepEqual(
      [restored.keys.geminiApiKey, restored.keys.openaiApiKey, restored.keys.groqApiKey, restored.keys.openrouterApiKey, restored.keys.gridwrenApiKey],
      [KEYS.gemini, KEYS.openai, KEYS.groq, KEYS.openrouter, TOKEN],
    );
    if (restored.user) assert.equal(restored.user.token, TOKEN);
    await endKeepingHome(app);
    app = null;

    const files = filesUnder(home);
    assert.ok(files.some((f) => f.endsWith(".log")), `no log file under ${home}: ${files.join(", ")}`);
    for (const file of files) {
      const bytes = readFileSync(file);
      for (const secret of SECRETS) assert.equal(bytes.indexOf(secret), -1, `${secret.slice(0, 12)}… found in ${file}`);
    }
  });
});
