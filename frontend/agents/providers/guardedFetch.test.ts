// The model transport's time limit and connection errors, through the app's own
// handles against the fake model server and a small server that stalls on purpose.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { generateText } from "ai";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
// @ts-expect-error plain JavaScript test support
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

vi.mock("../../host/http", () => ({ hostFetch: (input: RequestInfo | URL, init?: RequestInit) => fetch(input, init) }));
const { createChatModel } = await import("./createChatModel");
const { guardedFetch, ModelTimeoutError } = await import("./guardedFetch");
const { useApiKeysStore } = await import("../../store/credentials/useApiKeysStore");
const { HostError } = await import("../../host/bridge");

type Recorded = { endpoint: string; headers: Record<string, string> };
let fake: { baseUrls: Record<string, string>; setScenario(s: unknown): void; requests(f?: object): Recorded[]; clearRequests(): void; close(): Promise<void> };

/** A server whose answer head arrives at once and whose body comes in pieces, `gapMs` apart (or never, for a gap of -1). */
let trickle: Server;
let trickleUrl: string;

beforeAll(async () => {
  fake = await startFakeModelServer();
  trickle = createServer((request, response) => {
    const url = new URL(request.url!, "http://x");
    const gap = Number(url.searchParams.get("gap"));
    const pieces = Number(url.searchParams.get("pieces") ?? 3);
    response.writeHead(200, { "content-type": "text/plain" });
    response.write("piece 0;");
    if (gap < 0) return; // the head and one piece, then silence
    let sent = 1;
    const next = () => {
      if (sent === pieces) return void response.end();
      response.write(`piece ${sent++};`);
      setTimeout(next, gap);
    };
    setTimeout(next, gap);
  });
  await new Promise<void>((resolve) => trickle.listen(0, "127.0.0.1", resolve));
  trickleUrl = `http://127.0.0.1:${(trickle.address() as AddressInfo).port}/`;
});
afterAll(async () => {
  trickle.closeAllConnections();
  await new Promise((resolve) => trickle.close(resolve));
  await fake.close();
});

const configure = (extra: Record<string, unknown> = {}) =>
  ((globalThis as { window?: unknown }).window = {
    __GRIDWREN_CONFIG__: { geminiBaseUrl: fake.baseUrls.gemini, groqBaseUrl: fake.baseUrls.groq, serviceUrl: fake.baseUrls.service, ...extra },
  });

beforeEach(() => {
  fake.clearRequests();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

const ask = (provider: "gemini" | "groq" | "ollama", key: string, signal?: AbortSignal) =>
  generateText({
    model: createChatModel(provider, key, provider === "groq" ? "openai/gpt-oss-20b" : "gemini-2.5-flash"),
    prompt: "hello",
    abortSignal: signal,
  });

describe("a model call that sends nothing", () => {
  it("is stopped after the configured time with a plain text, and not retried", async () => {
    configure({ modelTimeoutSeconds: 0.3 });
    fake.setScenario({ rules: [{ match: { provider: "gemini" }, reply: { text: "too late", delayMs: 4000 } }] });
    const started = Date.now();
    await expect(ask("gemini", "k")).rejects.toThrow(
      "No answer from Google Gemini for 0.3 seconds; the request was stopped (setting GRIDWREN_MODEL_TIMEOUT_SECONDS)",
    );
    expect(Date.now() - started).toBeLessThan(2500);
    expect(fake.requests({ endpoint: "generate" })).toHaveLength(1);
  });

  it("lets an answer that arrives within the limit through", async () => {
    configure({ modelTimeoutSeconds: 1 });
    fake.setScenario({ rules: [{ match: { provider: "gemini" }, reply: { text: "in time", delayMs: 150 } }] });
    expect((await ask("gemini", "k")).text).toBe("in time");
  });

  it("leaves a stop by the user an abort, not a time-out", async () => {
    configure({ modelTimeoutSeconds: 5 });
    fake.setScenario({ rules: [{ match: { provider: "gemini" }, reply: { text: "too late", delayMs: 3000 } }] });
    const stop = new AbortController();
    setTimeout(() => stop.abort(), 100);
    const failure = await ask("gemini", "k", stop.signal).catch((e: unknown) => e);
    expect(failure).not.toBeInstanceOf(ModelTimeoutError);
    expect((failure as Error).name).toBe("AbortError");
  });

  const bodyCases = [
    { name: "a body that keeps coming, each piece within the limit, is read whole", gap: 150, pieces: 5, expected: "piece 0;piece 1;piece 2;piece 3;piece 4;" },
    { name: "a body that stops coming after the head is cut at the limit", gap: -1, pieces: 2, expected: ModelTimeoutError },
  ];
  it.each(bodyCases)("$name", async ({ gap, pieces, expected }) => {
    const send = guardedFetch(fetch, { providerName: "Ollama", timeoutSeconds: () => 0.4 });
    const reading = send(`${trickleUrl}?gap=${gap}&pieces=${pieces}`).then((r) => r.text());
    if (typeof expected === "string") await expect(reading).resolves.toBe(expected);
    else await expect(reading).rejects.toThrow("No answer from Ollama for 0.4 seconds");
  });
});

describe("a server that cannot be reached", () => {
  it.each([
    ["groq", "Groq"],
    ["ollama", "Ollama"],
  ] as const)("%s: says which provider at which address, instead of the network layer's text", async (provider, name) => {
    configure();
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const address = `http://127.0.0.1:${(closed.address() as AddressInfo).port}`;
    await new Promise((resolve) => closed.close(resolve));
    if (provider === "groq") configure({ groqBaseUrl: `${address}/groq/openai/v1` });
    const key = provider === "ollama" ? `${address}/v1` : "k";
    const failure = (await ask(provider, key).catch((e: unknown) => e)) as Error;
    expect(failure.message).toBe(`Could not reach ${name} at ${address}`);
  });
});

describe("what the host answers for a request it could not make", () => {
  it.each([
    ["a connection failure", "error sending request: Failed to connect to 127.0.0.1 port 9 after 0 ms", "Could not reach Ollama at http://127.0.0.1:9"],
    ["an address it does not admit", "url not allowed on the configured scope: http://127.0.0.1:9/v1", "url not allowed on the configured scope: http://127.0.0.1:9/v1"],
  ])("%s", async (_case, hostText, expected) => {
    const send = guardedFetch(async () => Promise.reject(new HostError(hostText)), { providerName: "Ollama", timeoutSeconds: () => 5 });
    await expect(send("http://127.0.0.1:9/v1/chat/completions", { method: "POST" })).rejects.toThrow(expected);
  });
});

describe("the service token of a gridwren handle", () => {
  it("is read at each call: after signing out, the old token is not sent", async () => {
    configure();
    fake.setScenario({ service: { tokens: { "tok-a": "valid" } }, rules: [{ match: { provider: "gridwren" }, reply: { text: "answer" } }] });
    useApiKeysStore.setState({ gridwrenApiKey: "tok-a" });
    const model = createChatModel("gridwren", "tok-a", "gemini-2.5-flash");
    expect((await generateText({ model, prompt: "first" })).text).toBe("answer");
    useApiKeysStore.setState({ gridwrenApiKey: null });
    await generateText({ model, prompt: "second" }).catch(() => undefined);
    const sent = fake
      .requests()
      .filter((r) => r.endpoint === "proxy" || r.endpoint === "generate")
      .map((r) => r.headers["x-gridwrenn-token"]);
    expect(sent).toEqual(["tok-a", ""]);
  });
});
