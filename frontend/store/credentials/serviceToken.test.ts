// @vitest-environment jsdom
// Refresh, sync and the service logout against the fake service, including
// overlapping refreshes and answers that arrive after the token changed.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
// @ts-expect-error plain JavaScript test support
import { startFakeModelServer } from "../../../tests/support/fake-model-server/server.mjs";

vi.mock("../../host/bridge", async (importOriginal) => {
  const original = await importOriginal<typeof import("../../host/bridge")>();
  const { fakeKeyringInvoke } = await import("./testKeyring");
  return { ...original, invoke: fakeKeyringInvoke };
});
const { refreshGridwrenApiKey, syncGridwrenToken, logoutGridwren, setServiceSender } = await import("./serviceToken");
const { useApiKeysStore, API_KEYS_DEFAULTS } = await import("./useApiKeysStore");
const { useProviderStore } = await import("./useProviderStore");
const { useUserStore } = await import("./useUserStore");
const { verifyServiceToken } = await import("../../host/serviceClient");
const { keyring, resetKeyring } = await import("./testKeyring");

type Recorded = { endpoint: string; body: { token?: string } };
let server: { baseUrls: Record<string, string>; setScenario(s: unknown): void; requests(): Recorded[]; clearRequests(): void; close(): Promise<void> };

beforeAll(async () => {
  server = await startFakeModelServer();
  window.__GRIDWREN_CONFIG__ = { serviceUrl: server.baseUrls.service };
  setServiceSender((url, init) => fetch(url, init));
});
afterAll(() => server.close());
beforeEach(() => {
  server.clearRequests();
  resetKeyring();
  useApiKeysStore.setState({ ...API_KEYS_DEFAULTS });
  useProviderStore.setState({ textGenerationProvider: null });
  useUserStore.setState({ user: null, isAuthenticated: false, isLoading: false });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const signIn = (token: string) => {
  useApiKeysStore.setState({ gridwrenApiKey: token });
  useUserStore.setState({ user: { email: "a@b.c", name: "Ann", token }, isAuthenticated: true });
};
const sent = () => server.requests().map((r) => `${r.endpoint}:${r.body.token}`);

describe("refreshGridwrenApiKey", () => {
  it("fails without a token and sends nothing", async () => {
    await expect(refreshGridwrenApiKey()).rejects.toThrow("No token to refresh. Please log in again.");
    expect(server.requests()).toEqual([]);
  });

  it("stores the new token in the user, the credential and the keyring", async () => {
    server.setScenario({ service: { tokens: { a: "expired" }, refresh: { a: "b" } } });
    signIn("a");
    await refreshGridwrenApiKey();
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("b");
    expect(useUserStore.getState().user?.token).toBe("b");
    expect(keyring.items.get("gridwren-token")).toBe("b");
    expect(keyring.items.get("user-token")).toBe("b");
  });

  it.each([
    ["the service's error", { status: 401, body: { success: false, error: "Session revoked" } }, "Session revoked"],
    ["success false without an error", { status: 200, body: { success: false } }, "Failed to refresh token"],
    ["a non-JSON failure", { status: 502, body: "<html>Bad gateway</html>" }, "Failed to refresh token"],
    ["a 2xx without a token", { status: 200, body: { success: true } }, "Failed to refresh token"],
  ])("fails with %s and keeps the token", async (_name, reply, message) => {
    server.setScenario({ rules: [{ match: { service: "refresh" }, reply }] });
    signIn("a");
    await expect(refreshGridwrenApiKey()).rejects.toThrow(message);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("a");
  });

  it("runs one refresh for callers that ask at the same time", async () => {
    server.setScenario({ rules: [{ match: { service: "refresh" }, reply: { body: { success: true, token: "b" }, delayMs: 50 } }] });
    signIn("a");
    await Promise.all([refreshGridwrenApiKey(), refreshGridwrenApiKey(), refreshGridwrenApiKey()]);
    expect(sent()).toEqual(["refresh:a"]);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("b");
  });

  it.each([
    ["a newer token", () => useApiKeysStore.setState({ gridwrenApiKey: "newer" }), "newer"],
    ["signing out", () => void logoutGridwren(), null],
  ])("does not store an answer that arrives after %s", async (_name, meanwhile, expected) => {
    server.setScenario({ rules: [{ match: { service: "refresh" }, reply: { body: { success: true, token: "late" }, delayMs: 80 } }] });
    signIn("a");
    const refreshing = refreshGridwrenApiKey();
    await new Promise((r) => setTimeout(r, 20));
    meanwhile();
    await refreshing;
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe(expected);
    expect(keyring.items.get("gridwren-token")).not.toBe("late");
  });
});

describe("syncGridwrenToken", () => {
  it("does nothing without a token", async () => {
    await syncGridwrenToken();
    expect(server.requests()).toEqual([]);
  });

  it("stores the token and the subscription it answers", async () => {
    server.setScenario({ service: { tokens: { a: "valid" }, subscription: { plan: "pro" } } });
    signIn("a");
    await syncGridwrenToken();
    expect(useUserStore.getState().user).toMatchObject({ token: "a", subscription: { plan: "pro" } });
  });

  it("refreshes once on TOKEN_EXPIRED and syncs again with the new token", async () => {
    server.setScenario({ service: { tokens: { a: "expired" }, refresh: { a: "b" }, subscription: { plan: "free" } } });
    signIn("a");
    await syncGridwrenToken();
    expect(sent()).toEqual(["sync:a", "refresh:a", "sync:b"]);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("b");
    expect(useUserStore.getState().user).toMatchObject({ token: "b", subscription: { plan: "free" } });
  });

  it.each([
    ["the refresh fails", { service: { tokens: { a: "expired" } } }, ["sync:a", "refresh:a"]],
    ["the token is unknown", { service: {} }, ["sync:a"]],
    ["the answer is not JSON", { rules: [{ match: { service: "sync" }, reply: { status: 500, body: "oops" } }] }, ["sync:a"]],
  ])("changes nothing and stays quiet when %s", async (_name, scenario, trail) => {
    server.setScenario(scenario);
    signIn("a");
    await expect(syncGridwrenToken()).resolves.toBeUndefined();
    expect(sent()).toEqual(trail);
    expect(useApiKeysStore.getState().gridwrenApiKey).toBe("a");
    expect(useUserStore.getState().user?.subscription).toBeUndefined();
  });

  it("stays quiet when the service cannot be reached", async () => {
    setServiceSender(() => Promise.reject(new TypeError("url not allowed on the configured scope: x")));
    signIn("a");
    await expect(syncGridwrenToken()).resolves.toBeUndefined();
    setServiceSender((url, init) => fetch(url, init));
  });
});

describe("logoutGridwren", () => {
  it.each([
    ["gridwren", null],
    ["gemini", "gemini"],
  ] as const)("forgets the token; a %s selection becomes %s", async (selected, after) => {
    signIn("a");
    useProviderStore.setState({ textGenerationProvider: selected });
    await logoutGridwren();
    expect(useApiKeysStore.getState().gridwrenApiKey).toBeNull();
    expect(keyring.items.has("gridwren-token")).toBe(false);
    expect(useProviderStore.getState().textGenerationProvider).toBe(after);
  });
});

describe("verifyServiceToken", () => {
  it.each([
    ["a valid token", { service: { tokens: { t: "valid" } } }, { valid: true }],
    ["an invalid token: the service's words", { service: {} }, { valid: false, error: "Invalid token" }],
    ["valid false without words", { rules: [{ match: { service: "verify" }, reply: { body: { valid: false } } }] }, { valid: false, error: "Invalid authentication token" }],
    ["a non-2xx answer", { rules: [{ match: { service: "verify" }, reply: { status: 500, body: { valid: false, error: "x" } } }] }, { valid: false, error: "Token verification failed" }],
  ])("%s", async (_name, scenario, expected) => {
    server.setScenario(scenario);
    expect(await verifyServiceToken("t", (url, init) => fetch(url, init))).toEqual(expected);
  });

  it("words a transport failure", async () => {
    expect(await verifyServiceToken("t", () => Promise.reject(new TypeError("offline")))).toEqual({ valid: false, error: "Failed to verify token" });
  });
});
