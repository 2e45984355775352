// @vitest-environment jsdom
// The service proxy transport against the fake service: the refresh on
// TOKEN_EXPIRED, failures handed back untouched, and the exact log lines.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { generateText } from "ai";
// @ts-expect-error plain JavaScript test support
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

vi.mock("../../host/http", () => ({ hostFetch: (input: RequestInfo | URL, init?: RequestInit) => fetch(input, init) }));
const { createServiceProxyFetch } = await import("./serviceProxy");
const { createChatModel } = await import("./createChatModel");
const { useApiKeysStore } = await import("../../store/credentials/useApiKeysStore");
const { refreshGridwrenApiKey } = await import("../../store/credentials/serviceToken");

type Recorded = { endpoint: string; path: string; headers: Record<string, string>; body: { token?: string } };
let server: { baseUrls: Record<string, string>; setScenario(s: unknown): void; requests(f?: object): Recorded[]; clearRequests(): void; close(): Promise<void> };
let logs: string[];

beforeAll(async () => {
  server = await startFakeModelServer();
  window.__GRIDWREN_CONFIG__ = { serviceUrl: server.baseUrls.service };
});
afterAll(() => server.close());
beforeEach(() => {
  server.clearRequests();
  logs = [];
  const keep = (...args: unknown[]) => void logs.push(args.map(String).join(" "));
  vi.spyOn(console, "log").mockImplementation(keep);
  vi.spyOn(console, "error").mockImplementation(keep);
});

const GEMINI = "https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-flash:generateContent";
const body = JSON.stringify({ contents: [{ role: "user", parts: [{ text: "hi" }] }] });

function proxyFetch() {
  return createServiceProxyFetch({
    getToken: () => useApiKeysStore.getState().gridwrenApiKey,
    refresh: refreshGridwrenApiKey,
    send: (input, init) => fetch(input, init),
  });
}
const call = () => proxyFetch()(GEMINI, { method: "POST", headers: { "content-type": "application/json", "x-goog-api-key": "placeholder" }, body });
const trail = () => server.requests().map((r) => `${r.endpoint}:${r.endpoint === "proxy" || r.endpoint === "generate" ? r.headers["x-gridwrenn-token"] : r.body.token}`);

describe("service proxy transport", () => {
  it("refreshes an expired token once and retries with the new one", async () => {
    server.setScenario({ service: { tokens: { old: "expired" }, refresh: { old: "new" } }, fallback: { text: "answer" } });
    useApiKeysStore.setState({ gridwrenApiKey: "old" });
    const response = await call();
    expect(response.status).toBe(200);
    expect(trail()).toEqual(["proxy:old", "refresh:old", "generate:new"]);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("new");
    expect(logs).toEqual(["Attempt 1/2: Error code=TOKEN_EXPIRED", "Token expired, attempting refresh...", "Token refreshed, will retry..."]);
  });

  it("gives up after two expired attempts, keeping the token of the second refresh", async () => {
    server.setScenario({
      service: { tokens: { a: "valid" }, refresh: { a: "b", b: "c" } },
      rules: [{ match: { service: "proxy" }, reply: { status: 401, body: { code: "TOKEN_EXPIRED", error: "Token expired" } } }],
    });
    useApiKeysStore.setState({ gridwrenApiKey: "a" });
    const response = await call();
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ code: "TOKEN_EXPIRED", error: "Token expired" });
    expect(trail()).toEqual(["proxy:a", "refresh:a", "proxy:b", "refresh:b"]);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("c");
    expect(logs.at(-1)).toBe("Max retries exceeded");
    expect(logs.filter((l) => l === "Token refreshed, will retry...")).toHaveLength(2);
  });

  it.each([
    ["a non-JSON failure", { status: 502, headers: { "content-type": "text/html" }, body: "<html>Bad gateway</html>" }, "<html>Bad gateway</html>", []],
    ["JSON without a code", { status: 500, body: { error: "oops" } }, '{"error":"oops"}', []],
    ["another code", { status: 429, body: { code: "QUOTA_EXCEEDED", message: "Daily limit" } }, '{"code":"QUOTA_EXCEEDED","message":"Daily limit"}', ["Attempt 1/2: Error code=QUOTA_EXCEEDED", "Unknown error code: QUOTA_EXCEEDED Daily limit"]],
  ])("hands back %s untouched, without a refresh", async (_name, reply, text, expectedLogs) => {
    server.setScenario({ service: { tokens: { a: "valid" }, refresh: { a: "b" } }, rules: [{ match: { service: "proxy" }, reply }] });
    useApiKeysStore.setState({ gridwrenApiKey: "a" });
    const response = await call();
    expect(response.status).toBe(reply.status);
    expect(await response.text()).toBe(text);
    expect(trail()).toEqual(["proxy:a"]);
    expect(logs).toEqual(expectedLogs);
  });

  it("returns the failed answer when the refresh fails, leaving the token as it was", async () => {
    server.setScenario({ service: { tokens: { a: "expired" } } });
    useApiKeysStore.setState({ gridwrenApiKey: "a" });
    const response = await call();
    expect(response.status).toBe(401);
    expect(trail()).toEqual(["proxy:a", "refresh:a"]);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("a");
    expect(logs).toEqual(["Attempt 1/2: Error code=TOKEN_EXPIRED", "Token expired, attempting refresh...", "Token refresh failed: Invalid refresh token"]);
  });

  it("shares one refresh between calls that meet an expired token together", async () => {
    server.setScenario({ service: { tokens: { old: "expired" }, refresh: { old: "new" } }, fallback: { text: "answer" } });
    useApiKeysStore.setState({ gridwrenApiKey: "old" });
    const [first, second] = await Promise.all([call(), call()]);
    expect([first.status, second.status]).toEqual([200, 200]);
    expect(server.requests().filter((r) => r.endpoint === "refresh")).toHaveLength(1);
  });

  it("serves a whole model call of the gridwren handle, the SDK seeing the provider's answer", async () => {
    server.setScenario({ service: { tokens: { old: "expired" }, refresh: { old: "new" } }, rules: [{ match: { provider: "gridwren", lastUser: "hello" }, reply: { text: "Hello from Gemini" } }] });
    useApiKeysStore.setState({ gridwrenApiKey: "old" });
    const result = await generateText({ model: createChatModel("gridwren", "old", "gemini-2.5-flash"), prompt: "hello" });
    expect(result.text).toBe("Hello from Gemini");
  });
});
