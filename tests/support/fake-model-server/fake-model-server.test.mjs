// The fake model server answers each provider's wire format, picks replies by
// content, keeps the service's token rules and answers cross-origin requests as
// the real endpoints do.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { makeServiceToken, startFakeModelServer } from "./server.mjs";

let server;
before(async () => {
  server = await startFakeModelServer();
});
after(() => server.close());
beforeEach(() => server.clearRequests());

const post = (url, body, headers = {}) =>
  fetch(url, { method: "POST", headers: { "content-type": "application/json", ...headers }, body: typeof body === "string" ? body : JSON.stringify(body) });

// One request per provider, each in its own wire form, asking with the same words.
const requests = {
  gemini: (words, extra = {}) => [
    `${server.baseUrls.gemini}/models/gemini-2.5-flash:generateContent`,
    { systemInstruction: { parts: [{ text: "sys" }] }, contents: [{ role: "user", parts: [{ text: words }] }], ...extra },
  ],
  openai: (words, extra = {}) => [
    `${server.baseUrls.openai}/responses`,
    { model: "gpt-5-mini", input: [{ role: "developer", content: "sys" }, { role: "user", content: [{ type: "input_text", text: words }] }], ...extra },
  ],
  groq: (words, extra = {}) => [`${server.baseUrls.groq}/chat/completions`, { model: "openai/gpt-oss-20b", messages: [{ role: "system", content: "sys" }, { role: "user", content: words }], ...extra }],
  openrouter: (words, extra = {}) => [`${server.baseUrls.openrouter}/chat/completions`, { model: "google/gemini-2.5-flash", messages: [{ role: "user", content: words }], ...extra }],
  ollama: (words, extra = {}) => [`${server.baseUrls.ollama}/chat/completions`, { model: "gpt-oss:20b", messages: [{ role: "user", content: words }], ...extra }],
};

// What each format answers, read back into (text, tool calls).
const readers = {
  gemini: (b) => ({
    text: b.candidates[0].content.parts.filter((p) => p.text).map((p) => p.text).join(""),
    calls: b.candidates[0].content.parts.filter((p) => p.functionCall).map((p) => [p.functionCall.name, p.functionCall.args]),
  }),
  openai: (b) => ({
    text: b.output.filter((o) => o.type === "message").map((o) => o.content[0].text).join(""),
    calls: b.output.filter((o) => o.type === "function_call").map((o) => [o.name, JSON.parse(o.arguments)]),
  }),
  chat: (b) => ({
    text: b.choices[0].message.content ?? "",
    calls: (b.choices[0].message.tool_calls ?? []).map((c) => [c.function.name, JSON.parse(c.function.arguments)]),
  }),
};
const readerOf = (p) => readers[p] ?? readers.chat;

describe("model calls", () => {
  it("answers text, tool calls and objects in every provider's format, and records the request", async () => {
    server.setScenario({
      rules: [
        { match: { lastUser: "weather" }, reply: { toolCalls: [{ name: "goto", args: { url: "https://example.org" } }] } },
        { match: { lastUser: "table" }, reply: { object: { name: "t", rows: [[1]] } } },
        { match: { lastUser: "hello" }, reply: { text: "Hi there" } },
      ],
    });
    for (const provider of Object.keys(requests)) {
      const cases = [
        ["hello", { text: "Hi there", calls: [] }],
        ["weather", { text: "", calls: [["goto", { url: "https://example.org" }]] }],
        ["table", { text: JSON.stringify({ name: "t", rows: [[1]] }), calls: [] }],
      ];
      for (const [words, expected] of cases) {
        const r = await post(...requests[provider](words));
        assert.equal(r.status, 200, `${provider} ${words}`);
        assert.deepEqual(readerOf(provider)(await r.json()), expected, `${provider} ${words}`);
      }
      const seen = server.requests({ provider });
      assert.equal(seen.length, 3, provider);
      assert.equal(seen[0].normalized.messages.at(-1).text, "hello", provider);
    }
    assert.equal(server.requests({ provider: "openai" })[0].normalized.system, "sys", "a developer message is the system prompt");
  });

  it("picks replies by content when calls arrive at the same time, whatever their order", async () => {
    server.setScenario({
      rules: [
        { match: { system: "Write a short title" }, reply: { text: "Title", delayMs: 150 } },
        { match: { system: "You browse", turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: "https://a" } }] } },
        { match: { system: "You browse", turn: 1, toolResult: "page loaded" }, reply: { text: "Done" } },
      ],
    });
    const url = `${server.baseUrls.gemini}/models/gemini-2.5-flash:generateContent`;
    const title = post(url, { systemInstruction: { parts: [{ text: "Write a short title" }] }, contents: [{ role: "user", parts: [{ text: "q" }] }] });
    const first = await post(url, { systemInstruction: { parts: [{ text: "You browse" }] }, contents: [{ role: "user", parts: [{ text: "q" }] }] });
    assert.deepEqual(readers.gemini(await first.json()).calls, [["goto", { url: "https://a" }]]);
    const second = await post(url, {
      systemInstruction: { parts: [{ text: "You browse" }] },
      contents: [
        { role: "user", parts: [{ text: "q" }] },
        { role: "model", parts: [{ functionCall: { name: "goto", args: { url: "https://a" } } }] },
        { role: "user", parts: [{ functionResponse: { name: "goto", response: { name: "goto", content: "page loaded" } } }] },
      ],
    });
    assert.equal(readers.gemini(await second.json()).text, "Done");
    assert.equal(readers.gemini(await (await title).json()).text, "Title");
    assert.deepEqual(server.requests().map((r) => r.rule), [0, 1, 2], "the title call arrived first, yet the agent calls got their own replies");
  });

  it("plays a rule's replies in turn, repeats the last, and honours times", async () => {
    server.setScenario({
      rules: [
        { match: { provider: "groq" }, replies: [{ status: 429, headers: { "retry-after-ms": "5" }, error: "Rate limit reached" }, { text: "ok" }] },
        { match: { provider: "openai" }, times: 1, reply: { status: 500, error: "boom" } },
        { match: { provider: "openai" }, reply: { text: "second rule" } },
      ],
    });
    const limited = await post(...requests.groq("x"));
    assert.equal(limited.status, 429);
    assert.equal(limited.headers.get("retry-after-ms"), "5");
    assert.deepEqual(await limited.json(), { error: { message: "Rate limit reached", type: "rate_limit_exceeded", param: null, code: null } });
    for (let i = 0; i < 2; i++) assert.equal(readers.chat(await (await post(...requests.groq("x"))).json()).text, "ok");

    assert.equal((await post(...requests.openai("x"))).status, 500);
    assert.equal(readers.openai(await (await post(...requests.openai("x"))).json()).text, "second rule");
  });

  it("answers raw bodies untouched and refuses unscripted calls with a clear, non-retryable error", async () => {
    server.setScenario({ rules: [{ match: { provider: "gemini" }, reply: { status: 502, headers: { "content-type": "text/html" }, body: "<html>Bad gateway</html>" } }] });
    const raw = await post(...requests.gemini("x"));
    assert.equal(raw.status, 502);
    assert.equal(await raw.text(), "<html>Bad gateway</html>");

    const unscripted = await post(...requests.openai("x"));
    assert.equal(unscripted.status, 400);
    assert.match((await unscripted.json()).error.message, /no scripted reply/);
    assert.equal(server.requests({ provider: "openai" })[0].rule, null);
  });

  it("checks credentials only when the scenario names them", async () => {
    server.setScenario({ keys: { gemini: "g-key", openai: "o-key" }, fallback: { text: "ok" } });
    const cases = [
      [requests.gemini("x"), { "x-goog-api-key": "g-key" }, 200],
      [requests.gemini("x"), { "x-goog-api-key": "wrong" }, 400],
      [requests.openai("x"), { authorization: "Bearer o-key" }, 200],
      [requests.openai("x"), {}, 401],
      [requests.groq("x"), {}, 200],
    ];
    for (const [[url, body], headers, status] of cases) assert.equal((await post(url, body, headers)).status, status, `${url} ${JSON.stringify(headers)}`);
  });

  it("refuses structured-output schemas the real provider would refuse", async () => {
    server.setScenario({ fallback: { object: { a: 1 } } });
    const optionalField = { type: "object", properties: { a: { type: "number" }, b: { type: "string" } }, required: ["a"], additionalProperties: false };
    const cases = [
      ["openai strict, optional field", requests.openai("x", { text: { format: { type: "json_schema", name: "response", strict: true, schema: optionalField } } }), 400, /Missing 'b'/],
      ["openai not strict", requests.openai("x", { text: { format: { type: "json_schema", name: "response", strict: false, schema: optionalField } } }), 200],
      ["groq strict, optional field", requests.groq("x", { response_format: { type: "json_schema", json_schema: { name: "response", strict: true, schema: optionalField } } }), 400, /'required'/],
      ["groq not strict", requests.groq("x", { response_format: { type: "json_schema", json_schema: { name: "response", strict: false, schema: optionalField } } }), 200],
      ["openai tool, strict by default", requests.openai("x", { tools: [{ type: "function", name: "goto", parameters: optionalField }] }), 400, /function 'goto'/],
      ["openai tool, not strict", requests.openai("x", { tools: [{ type: "function", name: "goto", parameters: optionalField, strict: false }] }), 200],
      ["gemini with additionalProperties", requests.gemini("x", { generationConfig: { responseMimeType: "application/json", responseSchema: optionalField } }), 400, /additionalProperties/],
      ["gemini JSON schema with const", requests.gemini("x", { generationConfig: { responseMimeType: "application/json", responseJsonSchema: { type: "object", properties: { a: { const: 1 } } } } }), 400, /const/],
      ["gemini JSON schema", requests.gemini("x", { generationConfig: { responseMimeType: "application/json", responseJsonSchema: optionalField } }), 200],
      ["gemini OpenAPI schema", requests.gemini("x", { generationConfig: { responseMimeType: "application/json", responseSchema: { type: "object", properties: { a: { type: "number" } } } } }), 200],
    ];
    for (const [name, [url, body], status, message] of cases) {
      const r = await post(url, body);
      assert.equal(r.status, status, name);
      if (message) assert.match((await r.json()).error.message, message, name);
    }
  });

  it("streams the same answer as server-sent events", async () => {
    server.setScenario({ fallback: { text: "streamed", toolCalls: [{ name: "goto", args: { url: "u" } }] } });
    const events = async (r) =>
      (await r.text())
        .split("\n\n")
        .filter(Boolean)
        .map((e) => e.replace(/^data: /, ""));
    const chat = await events(await post(...requests.groq("x", { stream: true })));
    assert.equal(chat.at(-1), "[DONE]");
    const chunks = chat.slice(0, -1).map((e) => JSON.parse(e));
    assert.equal(chunks.map((c) => c.choices[0].delta.content ?? "").join(""), "streamed");
    assert.equal(chunks.find((c) => c.choices[0].delta.tool_calls).choices[0].delta.tool_calls[0].function.name, "goto");
    assert.equal(chunks.at(-1).choices[0].finish_reason, "tool_calls");

    const gemini = await post(`${server.baseUrls.gemini}/models/gemini-2.5-flash:streamGenerateContent?alt=sse`, requests.gemini("x")[1]);
    assert.equal(gemini.headers.get("content-type"), "text/event-stream");
    assert.equal(readers.gemini(JSON.parse((await events(gemini))[0])).text, "streamed");

    const responses = (await events(await post(...requests.openai("x", { stream: true })))).map((e) => JSON.parse(e));
    assert.deepEqual(responses.map((e) => e.type).filter((t) => t.startsWith("response.") && !t.includes("item")), ["response.created", "response.output_text.delta", "response.function_call_arguments.delta", "response.completed"]);
  });
});

describe("the maker's service", () => {
  const api = () => `${server.baseUrls.service}/api`;
  const gemini = (model = "gemini-2.5-flash") => `https://generativelanguage.googleapis.com/v1beta/models/${model}:generateContent`;
  const proxy = (token, target = gemini()) =>
    post(`${api()}/ai/proxy?provider=google&url=${encodeURIComponent(target)}`, requests.gemini("proxied words")[1], token ? { "X-GridWrenn-Token": token, "x-goog-api-key": "placeholder" } : {});

  it("verifies, refreshes and syncs tokens with the answers the app relies on", async () => {
    server.setScenario({ service: { tokens: { good: "valid", old: "expired" }, refresh: { old: "new" }, subscription: { plan: "pro" } } });
    const cases = [
      ["verify", "good", 200, { valid: true }],
      ["verify", "nope", 200, { valid: false, error: "Invalid token" }],
      ["sync", "good", 200, { success: true, token: "good", payload: { subscription: { plan: "pro" } } }],
      ["sync", "old", 401, { success: false, code: "TOKEN_EXPIRED", error: "Token expired" }],
      ["refresh", "nope", 401, { success: false, error: "Invalid refresh token" }],
      ["refresh", "old", 200, { success: true, token: "new" }],
      ["sync", "new", 200, { success: true, token: "new", payload: { subscription: { plan: "pro" } } }],
    ];
    for (const [path, token, status, body] of cases) {
      const r = await post(`${api()}/auth/${path}`, { token });
      assert.equal(r.status, status, `${path} ${token}`);
      assert.deepEqual(await r.json(), body, `${path} ${token}`);
    }
    assert.equal(server.tokenState("new"), "valid");
    assert.equal(server.tokenState("old"), "expired");
    assert.equal((await post(`${api()}/auth/sync`, "not json")).status, 400);
  });

  it("proxies a Gemini call for a valid token and answers TOKEN_EXPIRED otherwise", async () => {
    server.setScenario({ service: { tokens: { good: "valid", old: "expired" } }, rules: [{ match: { provider: "gridwren", lastUser: "proxied" }, reply: { text: "via proxy" } }] });
    const expired = await proxy("old");
    assert.equal(expired.status, 401);
    assert.deepEqual(await expired.json(), { code: "TOKEN_EXPIRED", error: "Token expired" });
    assert.equal((await proxy(null)).status, 401);

    const ok = await proxy("good", gemini("gemini-2.5-flash-lite"));
    assert.equal(ok.status, 200);
    assert.equal(readers.gemini(await ok.json()).text, "via proxy");
    const forwarded = server.requests({ provider: "gridwren" });
    assert.equal(forwarded.length, 1);
    assert.equal(forwarded[0].normalized.model, "gemini-2.5-flash-lite");
    assert.equal(forwarded[0].proxiedUrl, gemini("gemini-2.5-flash-lite"));
    assert.equal(forwarded[0].headers["x-goog-api-key"], "placeholder");
  });

  it("lets a scenario script the proxy's own failures, such as a non-JSON error page", async () => {
    server.setScenario({ service: { tokens: { good: "valid" } }, rules: [{ match: { service: "proxy" }, times: 1, reply: { status: 503, body: "Service Unavailable" } }], fallback: { text: "after" } });
    const failed = await proxy("good");
    assert.equal(failed.status, 503);
    assert.equal(await failed.text(), "Service Unavailable");
    assert.equal((await proxy("good")).status, 200);
  });

  it("makes tokens whose payload the app can read", () => {
    const token = makeServiceToken({ email: "a@b.c", name: "Ann" });
    const [, payload] = token.split(".");
    assert.deepEqual(JSON.parse(Buffer.from(payload, "base64url").toString()), { email: "a@b.c", name: "Ann" });
  });
});

describe("cross-origin answers", () => {
  const preflight = (url, origin) =>
    fetch(url, { method: "OPTIONS", headers: { origin, "access-control-request-method": "POST", "access-control-request-headers": "authorization,content-type,x-goog-api-key" } });
  const app = "gridwren-app://localhost";

  it("admits the app's origin only where the real endpoint does", async () => {
    server.setScenario({ fallback: { text: "ok" } });
    const cases = [
      ["openai", `${server.baseUrls.openai}/responses`, app, 204, "*"],
      ["openrouter", `${server.baseUrls.openrouter}/chat/completions`, app, 204, "*"],
      ["gemini", `${server.baseUrls.gemini}/models/m:generateContent`, app, 405, null],
      ["groq", `${server.baseUrls.groq}/chat/completions`, app, 405, null],
      ["service", `${server.baseUrls.service}/api/auth/verify`, app, 405, null],
      ["ollama", `${server.baseUrls.ollama}/chat/completions`, app, 403, null],
      ["ollama from a loopback page", `${server.baseUrls.ollama}/chat/completions`, "http://localhost:5173", 204, "http://localhost:5173"],
    ];
    for (const [name, url, origin, status, allowed] of cases) {
      const r = await preflight(url, origin);
      assert.equal(r.status, status, name);
      assert.equal(r.headers.get("access-control-allow-origin"), allowed, name);
    }
    const openai = await preflight(`${server.baseUrls.openai}/responses`, app);
    assert.equal(openai.headers.get("access-control-allow-headers"), "authorization,content-type,x-goog-api-key");

    // Ollama refuses the actual call from a foreign origin too; without an Origin (the host's client) it answers.
    const [url, body] = requests.ollama("x");
    assert.equal((await post(url, body, { origin: app })).status, 403);
    assert.equal((await post(url, body)).status, 200);
  });
});
