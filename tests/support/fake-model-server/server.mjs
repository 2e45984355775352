// A fake of every model endpoint the app speaks to, on 127.0.0.1 and a free port:
// Gemini generateContent, OpenAI Responses, chat completions (Groq, OpenRouter,
// Ollama) and the maker's service with its model proxy. It answers from a
// scripted scenario (see docs/fake-model-server.md) and records every request.
import http from "node:http";
import { corsPolicy } from "./cors.mjs";
import { normalizeChat, normalizeGemini, normalizeResponses } from "./normalize.mjs";
import { chatBody, errorBody, geminiBody, responsesBody, streamEvents } from "./replies.mjs";
import { Scenario } from "./scenario.mjs";
import { geminiJsonSchemaProblem, geminiSchemaProblem, strictSchemaProblem } from "./schema-rules.mjs";
import { ServiceTokens } from "./service.mjs";

export { makeServiceToken } from "./service.mjs";

// Path prefix of each provider's API base URL on this server.
const BASES = {
  gemini: "/gemini/v1beta",
  openai: "/openai/v1",
  groq: "/groq/openai/v1",
  openrouter: "/openrouter/api/v1",
  ollama: "/ollama/v1",
  service: "/service",
};

const FORMAT = { gemini: "gemini", gridwren: "gemini", openai: "responses", groq: "chat", openrouter: "chat", ollama: "chat" };

function route(path) {
  for (const [provider, base] of Object.entries(BASES)) {
    if (path !== base && !path.startsWith(`${base}/`)) continue;
    const rest = path.slice(base.length);
    if (provider === "gemini") {
      const m = /^\/models\/([^/:]+):(generateContent|streamGenerateContent)$/.exec(rest);
      return m ? { provider, endpoint: "generate", model: decodeURIComponent(m[1]), stream: m[2] === "streamGenerateContent" } : { provider };
    }
    if (provider === "openai") return rest === "/responses" ? { provider, endpoint: "generate" } : { provider };
    if (provider === "service") {
      const endpoint = { "/api/auth/verify": "verify", "/api/auth/refresh": "refresh", "/api/auth/sync": "sync", "/api/ai/proxy": "proxy" }[rest];
      return { provider, endpoint };
    }
    return rest === "/chat/completions" ? { provider, endpoint: "generate" } : { provider };
  }
  return {};
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function parseJson(text) {
  try {
    return text ? JSON.parse(text) : null;
  } catch {
    return undefined;
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startFakeModelServer({ scenario = {}, port = 0 } = {}) {
  let script = scenario;
  let rules = new Scenario(script);
  let tokens = new ServiceTokens(script.service);
  let recorded = [];

  const server = http.createServer((req, res) => {
    handle(req, res).catch((e) => {
      if (!res.headersSent) send(res, 500, { "content-type": "text/plain" }, `fake model server failed: ${e.stack ?? e}`);
      else res.destroy();
    });
  });
  const sockets = new Set();
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });

  function send(res, status, headers, body) {
    if (res.destroyed) return;
    const text = body === undefined || body === null ? "" : typeof body === "string" ? body : JSON.stringify(body);
    const type = typeof body === "string" ? "text/plain; charset=utf-8" : "application/json; charset=utf-8";
    res.writeHead(status, { "content-type": type, ...headers });
    res.end(text);
  }

  async function handle(req, res) {
    const url = new URL(req.url, "http://127.0.0.1");
    if (url.pathname.startsWith("/__fake/")) return control(req, res, url);

    const where = route(url.pathname);
    const rawBody = await readBody(req);
    const record = {
      provider: where.provider ?? null,
      endpoint: req.method === "OPTIONS" ? "preflight" : where.endpoint ?? null,
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: { ...req.headers },
      rawBody,
      body: parseJson(rawBody) ?? (rawBody ? rawBody : null),
      normalized: null,
      status: null,
      rule: null,
      at: Date.now(),
    };
    recorded.push(record);
    const answer = (status, headers, body) => {
      record.status = status;
      send(res, status, { ...cors.headers, ...headers }, body);
    };

    const cors = where.provider ? corsPolicy(where.provider, req) : { headers: {} };
    if (cors.refuse) return answer(cors.refuse, {}, "");
    if (req.method === "OPTIONS") return answer(cors.headers["access-control-allow-origin"] ? 204 : 405, {}, "");
    if (!where.endpoint) return answer(404, {}, { error: { message: `Not found: ${req.method} ${url.pathname}`, code: 404 } });

    if (where.provider === "service") return service(req, url, record, answer, res);
    return generate(where, record, req, answer, res);
  }

  async function service(req, url, record, answer, res) {
    if (record.endpoint === "proxy") {
      // Rules written for the proxy itself ({ service: "proxy" }) answer before the token is checked.
      const scripted = rules.pick(record, { useFallback: false });
      if (scripted.reply) return reply(scripted, null, record, answer, res, null);
      const refusal = tokens.admitProxy(req.headers["x-gridwrenn-token"]);
      if (refusal) return answer(refusal.status, {}, refusal.body);
      const target = url.searchParams.get("url");
      const m = target ? /\/models\/([^/:?]+):(generateContent|streamGenerateContent)/.exec(target) : null;
      if (url.searchParams.get("provider") !== "google" || !m) {
        return answer(400, {}, { code: "BAD_PROXY_REQUEST", error: "Unsupported provider or url" });
      }
      // Forwarded: answered as Gemini would, recorded as the service's provider.
      record.proxiedUrl = target;
      record.provider = "gridwren";
      record.endpoint = "generate";
      return generate({ provider: "gridwren", endpoint: "generate", model: decodeURIComponent(m[1]), stream: m[2] === "streamGenerateContent" }, record, req, answer, res);
    }
    if (record.body === undefined || record.body === null || typeof record.body !== "object") {
      return answer(400, {}, { success: false, error: "Invalid JSON body" });
    }
    const scripted = rules.pick(record, { useFallback: false });
    if (scripted.reply) return reply(scripted, null, record, answer, res, null);
    const token = record.body.token;
    const result = record.endpoint === "verify" ? tokens.verify(token) : record.endpoint === "refresh" ? tokens.refresh(token) : tokens.sync(token);
    return answer(result.status, {}, result.body);
  }

  async function generate(where, record, req, answer, res) {
    const format = FORMAT[where.provider];
    const body = record.body;
    if (!body || typeof body !== "object") return answer(400, {}, errorBody(format, 400, "Invalid JSON payload received."));
    const stream = where.stream ?? body.stream === true;
    record.normalized =
      format === "gemini" ? normalizeGemini(body, where.model, stream) : format === "responses" ? normalizeResponses(body) : normalizeChat(body);

    const keyProblem = checkKey(where.provider, req, record);
    if (keyProblem) return answer(keyProblem.status, {}, errorBody(format, keyProblem.status, keyProblem.message));
    const schemaProblem = checkSchema(format, body);
    if (schemaProblem) return answer(400, {}, errorBody(format, 400, schemaProblem));

    const scripted = rules.pick(record);
    if (!scripted.reply) {
      return answer(400, {}, errorBody(format, 400, "fake model server: no scripted reply matches this request"));
    }
    return reply(scripted, format, record, answer, res, record.normalized.model);
  }

  function checkKey(provider, req, record) {
    const expected = script.keys?.[provider];
    if (provider === "gridwren" || expected === undefined) return null;
    if (provider === "gemini") {
      const key = req.headers["x-goog-api-key"] ?? record.query.key;
      return key === expected ? null : { status: 400, message: "API key not valid. Please pass a valid API key." };
    }
    const auth = req.headers.authorization;
    if (provider === "ollama" && expected === null) return null;
    return auth === `Bearer ${expected}` ? null : { status: 401, message: "Invalid API Key" };
  }

  function checkSchema(format, body) {
    if (format === "gemini") {
      return geminiSchemaProblem(body.generationConfig?.responseSchema) ?? geminiJsonSchemaProblem(body.generationConfig?.responseJsonSchema);
    }
    // Function tools of the Responses API are strict unless they say otherwise.
    if (format === "responses") {
      for (const t of body.tools ?? []) {
        const problem = t.type === "function" && t.strict !== false ? strictSchemaProblem(t.parameters, "", `function '${t.name}'`) : null;
        if (problem) return problem;
      }
    }
    const f = format === "responses" ? body.text?.format : body.response_format?.json_schema && { ...body.response_format.json_schema, type: body.response_format.type };
    if (f?.type === "json_schema" && f.strict === true) return strictSchemaProblem(f.schema);
    return null;
  }

  async function reply({ reply: r, rule }, format, record, answer, res, model) {
    record.rule = rule;
    if (r.delayMs) await sleep(r.delayMs);
    if (res.destroyed) return;
    if (r.status !== undefined && r.status >= 300) {
      const body = r.body !== undefined ? r.body : format ? errorBody(format, r.status, r.error ?? "scripted failure") : { error: r.error ?? "scripted failure" };
      return answer(r.status, r.headers ?? {}, body);
    }
    if (!format || r.body !== undefined) return answer(r.status ?? 200, r.headers ?? {}, r.body ?? null);
    if (record.normalized.stream) {
      record.status = 200;
      res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache", ...corsPolicy(record.provider, { headers: record.headers, method: "POST" }).headers, ...(r.headers ?? {}) });
      for (const event of streamEvents(format, r, model)) {
        if (res.destroyed) return;
        res.write(`data: ${typeof event === "string" ? event : JSON.stringify(event)}\n\n`);
      }
      return res.end();
    }
    const body = format === "gemini" ? geminiBody(r, model) : format === "responses" ? responsesBody(r, model) : chatBody(r, model);
    return answer(200, r.headers ?? {}, body);
  }

  async function control(req, res, url) {
    const body = parseJson(await readBody(req));
    if (url.pathname === "/__fake/scenario" && req.method === "PUT") {
      api.setScenario(body ?? {});
      return send(res, 200, {}, { ok: true });
    }
    if (url.pathname === "/__fake/requests" && req.method === "GET") return send(res, 200, {}, recorded);
    if (url.pathname === "/__fake/requests" && req.method === "DELETE") {
      recorded = [];
      return send(res, 200, {}, { ok: true });
    }
    return send(res, 404, {}, { error: "unknown control path" });
  }

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}`;

  const api = {
    url,
    /** The API base URL of each provider, and the service base URL, on this server. */
    baseUrls: Object.fromEntries(Object.entries(BASES).map(([p, base]) => [p, `${url}${base}`])),
    /** Replaces the scenario; rule counters and token states start afresh. Recorded requests stay. */
    setScenario(next) {
      script = next ?? {};
      rules = new Scenario(script);
      tokens = new ServiceTokens(script.service);
    },
    /** Recorded requests, optionally only those whose fields equal the filter's. */
    requests(filter = {}) {
      return recorded.filter((r) => Object.entries(filter).every(([k, v]) => r[k] === v));
    },
    clearRequests() {
      recorded = [];
    },
    /** The current state of a service token: "valid", "expired", "unknown" or "missing". */
    tokenState(token) {
      return tokens.state(token);
    },
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((r) => server.close(() => r()));
    },
  };
  return api;
}
