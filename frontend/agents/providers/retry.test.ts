// The retry policy every model call runs under: two retries after the first
// attempt, 2 s then doubling, retry hints under 60 s honoured, and only rate
// limits, time-outs and server errors retried.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { generateText } from "ai";
// @ts-expect-error plain JavaScript test support
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

vi.mock("../../host/http", () => ({ hostFetch: (input: RequestInfo | URL, init?: RequestInit) => fetch(input, init) }));
const { createChatModel } = await import("./createChatModel");

let server: { baseUrls: Record<string, string>; setScenario(s: unknown): void; requests(): { at: number }[]; clearRequests(): void; close(): Promise<void> };

beforeAll(async () => {
  server = await startFakeModelServer();
  (globalThis as { window?: unknown }).window = { __GRIDWREN_CONFIG__: { openaiBaseUrl: server.baseUrls.openai, groqBaseUrl: server.baseUrls.groq } };
});
afterAll(async () => {
  delete (globalThis as { window?: unknown }).window;
  await server.close();
});
beforeEach(() => server.clearRequests());

// The agents pass no retry setting, so neither does this.
const ask = () => generateText({ model: createChatModel("groq", "k", "openai/gpt-oss-20b"), prompt: "q" });
const gaps = () => {
  const at = server.requests().map((r) => r.at);
  return at.slice(1).map((t, i) => t - at[i]);
};

describe("model call retries", () => {
  it("waits as long as a retry-after-ms hint says", async () => {
    server.setScenario({ rules: [{ match: {}, replies: [{ status: 429, headers: { "retry-after-ms": "150" }, error: "Rate limit reached" }, { text: "ok" }] }] });
    expect((await ask()).text).toBe("ok");
    const [gap] = gaps();
    expect(gap).toBeGreaterThanOrEqual(140);
    expect(gap).toBeLessThan(1500);
  });

  it("waits 2 s after a server error, and ignores a retry-after of a minute or more", async () => {
    server.setScenario({
      rules: [{ match: {}, replies: [{ status: 500, error: "Internal error" }, { status: 429, headers: { "retry-after": "120" }, error: "slow down" }, { text: "ok" }] }],
    });
    expect((await ask()).text).toBe("ok");
    const [first, second] = gaps();
    expect(first).toBeGreaterThanOrEqual(1900);
    expect(first).toBeLessThan(3000);
    expect(second).toBeGreaterThanOrEqual(3900); // the doubled wait, not 120 s
    expect(second).toBeLessThan(5500);
  }, 15000);

  it("stops after two retries with the provider's message", async () => {
    server.setScenario({ rules: [{ match: {}, reply: { status: 503, headers: { "retry-after-ms": "10" }, error: "Service unavailable" } }] });
    await expect(ask()).rejects.toThrow(/Service unavailable/);
    expect(server.requests()).toHaveLength(3);
  });

  it.each([
    [400, "Bad request"],
    [401, "Invalid API Key"],
    [409, "Conflict"],
  ])("does not retry a %i", async (status, message) => {
    server.setScenario({ rules: [{ match: {}, replies: [{ status, error: message }, { text: "ok" }] }] });
    await expect(ask()).rejects.toThrow(message);
    expect(server.requests()).toHaveLength(1);
  });
});
