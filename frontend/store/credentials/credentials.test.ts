// @vitest-environment jsdom
// The credential stores: the setter selection rule, secrets kept in the keyring
// and out of local storage, restoring them at start-up, moving clear-text keys
// left by earlier versions, and a machine with no keyring.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keyring, resetKeyring } from "./testKeyring";

vi.mock("../../host/bridge", async (importOriginal) => {
  const original = await importOriginal<typeof import("../../host/bridge")>();
  const { fakeKeyringInvoke } = await import("./testKeyring");
  return { ...original, invoke: fakeKeyringInvoke };
});

// A fresh start of the front end: modules (and so the stores) load anew over
// whatever local storage and keyring hold.
async function start() {
  vi.resetModules();
  const stores = await import("./index");
  return stores;
}

const entry = (key: string) => localStorage.getItem(key) ?? "";
const allStorage = () => Object.keys(localStorage).map((k) => `${k}=${localStorage.getItem(k)}`).join("\n");

beforeEach(() => {
  localStorage.clear();
  resetKeyring();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("credential setters", () => {
  type Step = (s: Awaited<ReturnType<typeof start>>) => unknown;
  it.each<[string, Step[], string | null]>([
    ["a Gemini key selects gemini when nothing is selected", [(s) => s.useApiKeysStore.getState().setGeminiApiKey("g")], "gemini"],
    ["a second provider's key keeps the first selection", [(s) => s.useApiKeysStore.getState().setGeminiApiKey("g"), (s) => s.useApiKeysStore.getState().setGroqApiKey("q")], "gemini"],
    ["an empty key selects nothing", [(s) => s.useApiKeysStore.getState().setOpenAIApiKey("  ")], null],
    ["clearing the selected provider's key keeps the selection", [(s) => s.useApiKeysStore.getState().setOpenAIApiKey("o"), (s) => s.useApiKeysStore.getState().setOpenAIApiKey(null)], "openai"],
    ["an OpenRouter key selects openrouter", [(s) => s.useApiKeysStore.getState().setOpenrouterApiKey("r")], "openrouter"],
    ["an Ollama address selects ollama", [(s) => s.useApiKeysStore.getState().setOllamaBaseUrl("http://127.0.0.1:11434/v1")], "ollama"],
    ["signing in with a token selects gridwren", [(s) => s.useUserStore.getState().login({ email: "a@b.c", name: "Ann", token: "tok" })], "gridwren"],
    ["signing in keeps an existing selection", [(s) => s.useProviderStore.getState().setTextGenerationProvider("groq"), (s) => s.useUserStore.getState().login({ email: "a@b.c", name: "Ann", token: "tok" })], "groq"],
  ])("%s", async (_name, steps, expected) => {
    const stores = await start();
    for (const step of steps) await step(stores);
    expect(stores.useProviderStore.getState().textGenerationProvider).toBe(expected);
  });

  it("keeps every secret in the keyring and out of local storage, and brings them back after a restart", async () => {
    let s = await start();
    await s.useApiKeysStore.getState().setGeminiApiKey("gemini-secret-1");
    await s.useApiKeysStore.getState().setOpenAIApiKey("openai-secret-2");
    await s.useApiKeysStore.getState().setGroqApiKey("groq-secret-3");
    await s.useApiKeysStore.getState().setOpenrouterApiKey("openrouter-secret-4");
    await s.useUserStore.getState().login({ email: "a@b.c", name: "Ann", token: "service-token-5", subscription: { plan: "free" } });
    s.useApiKeysStore.getState().setSelectedOpenAIModel("gpt-5-nano");

    for (const secret of ["gemini-secret-1", "openai-secret-2", "groq-secret-3", "openrouter-secret-4", "service-token-5"]) {
      expect(allStorage()).not.toContain(secret);
    }
    expect(JSON.parse(entry("api-keys-storage"))).toMatchObject({ state: { selectedOpenAIModel: "gpt-5-nano", ollamaBaseUrl: null }, version: 0 });
    expect(JSON.parse(entry("user-storage"))).toEqual({ state: { user: { email: "a@b.c", name: "Ann", subscription: { plan: "free" } }, isAuthenticated: true }, version: 0 });
    expect(JSON.parse(entry("provider-storage"))).toEqual({ state: { textGenerationProvider: "gemini" }, version: 0 });
    expect([...keyring.items.values()].sort()).toEqual(["gemini-secret-1", "groq-secret-3", "openai-secret-2", "openrouter-secret-4", "service-token-5", "service-token-5"]);

    s = await start();
    expect(s.useApiKeysStore.getState().geminiApiKey).toBeNull(); // not until restored
    expect(s.useUserStore.getState()).toMatchObject({ isAuthenticated: true, isLoading: false });
    await s.credentialsRestored();
    expect(s.useApiKeysStore.getState()).toMatchObject({
      geminiApiKey: "gemini-secret-1",
      openaiApiKey: "openai-secret-2",
      groqApiKey: "groq-secret-3",
      openrouterApiKey: "openrouter-secret-4",
      gridwrenApiKey: "service-token-5",
      selectedOpenAIModel: "gpt-5-nano",
    });
    expect(s.useUserStore.getState().user?.token).toBe("service-token-5");
    expect(s.useProviderStore.getState().textGenerationProvider).toBe("gemini");
  });

  it("writes a key's changes in order, so the last value wins in the keyring", async () => {
    const s = await start();
    const keys = s.useApiKeysStore.getState();
    await Promise.all([keys.setGeminiApiKey("first"), keys.setGeminiApiKey("second"), keys.setGeminiApiKey(null), keys.setGeminiApiKey("last")]);
    expect(keyring.items.get("gemini-api-key")).toBe("last");
  });

  it("clears every key, the token and the selection on sign-out", async () => {
    const s = await start();
    await s.useApiKeysStore.getState().setGeminiApiKey("g");
    await s.useUserStore.getState().login({ email: "a@b.c", name: "Ann", token: "tok" });
    await s.clearCredentialSecrets();
    expect(keyring.items.size).toBe(0);
    expect(s.useApiKeysStore.getState()).toMatchObject({ geminiApiKey: null, gridwrenApiKey: null });
    expect(s.useUserStore.getState()).toMatchObject({ user: null, isAuthenticated: false });
    expect(s.useProviderStore.getState().textGenerationProvider).toBeNull();
  });
});

describe("clear-text keys from earlier versions", () => {
  const legacy = () => {
    localStorage.setItem(
      "api-keys-storage",
      JSON.stringify({ state: { geminiApiKey: "old-gemini", groqApiKey: null, openaiApiKey: "old-openai", gridwrenApiKey: "old-token", selectedGeminiModel: "gemini-2.5-flash-lite" }, version: 0 }),
    );
    localStorage.setItem("user-storage", JSON.stringify({ state: { user: { email: "a@b.c", name: "Ann", token: "old-token" }, isAuthenticated: true }, version: 0 }));
    localStorage.setItem("provider-storage", JSON.stringify({ state: { textGenerationProvider: "openai" }, version: 0 }));
  };

  it("are usable at once, then moved into the keyring and removed from local storage", async () => {
    legacy();
    const s = await start();
    expect(s.useApiKeysStore.getState()).toMatchObject({ geminiApiKey: "old-gemini", openaiApiKey: "old-openai", selectedGeminiModel: "gemini-2.5-flash-lite" });
    await s.credentialsRestored();
    expect(keyring.items.get("gemini-api-key")).toBe("old-gemini");
    expect(keyring.items.get("openai-api-key")).toBe("old-openai");
    expect(keyring.items.get("gridwren-token")).toBe("old-token");
    expect(keyring.items.get("user-token")).toBe("old-token");
    for (const secret of ["old-gemini", "old-openai", "old-token"]) expect(allStorage()).not.toContain(secret);
    expect(JSON.parse(entry("api-keys-storage")).state.selectedGeminiModel).toBe("gemini-2.5-flash-lite");
    expect(s.useUserStore.getState().user).toMatchObject({ email: "a@b.c", token: "old-token" });

    const again = await start();
    await again.credentialsRestored();
    expect(again.useApiKeysStore.getState()).toMatchObject({ geminiApiKey: "old-gemini", openaiApiKey: "old-openai", gridwrenApiKey: "old-token" });
    expect(again.useProviderStore.getState().textGenerationProvider).toBe("openai");
  });

  it("stay where they are when no keyring can take them, and stay usable for this run", async () => {
    legacy();
    keyring.available = false;
    const s = await start();
    await s.credentialsRestored();
    expect(s.useApiKeysStore.getState().geminiApiKey).toBe("old-gemini");
    s.useApiKeysStore.getState().setSelectedGeminiModel("gemini-2.5-flash"); // a save must not drop them
    expect(entry("api-keys-storage")).toContain("old-gemini");
    expect(s.useKeyringStatus.getState()).toMatchObject({ status: "unavailable", message: s.KEYRING_UNAVAILABLE_MESSAGE });
  });
});

describe("with no keyring", () => {
  it("keeps a new key for this run only, says so, and writes it nowhere", async () => {
    keyring.available = false;
    const s = await start();
    expect(await s.useApiKeysStore.getState().setGroqApiKey("groq-secret")).toBe(false);
    expect(s.useApiKeysStore.getState().groqApiKey).toBe("groq-secret");
    expect(s.useKeyringStatus.getState().message).toBe(s.KEYRING_UNAVAILABLE_MESSAGE);
    expect(allStorage()).not.toContain("groq-secret");

    const next = await start();
    await next.credentialsRestored();
    expect(next.useApiKeysStore.getState().groqApiKey).toBeNull();
  });
});

describe("with local storage full", () => {
  it("still saves keys to the keyring, selects the provider and signs in, logging each failed write", async () => {
    const s = await start();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    });
    expect(await s.useApiKeysStore.getState().setGeminiApiKey("gemini-secret")).toBe(true);
    s.useApiKeysStore.getState().setSelectedGeminiModel("gemini-2.5-flash");
    await s.useUserStore.getState().login({ email: "a@b.c", name: "Ann", token: "tok" });

    expect(s.useProviderStore.getState().textGenerationProvider).toBe("gemini");
    expect(s.useApiKeysStore.getState()).toMatchObject({ geminiApiKey: "gemini-secret", selectedGeminiModel: "gemini-2.5-flash" });
    expect(s.useUserStore.getState().isAuthenticated).toBe(true);
    expect([...keyring.items.values()]).toContain("gemini-secret");
    for (const name of ["api-keys-storage", "provider-storage", "user-storage"]) {
      expect(console.error).toHaveBeenCalledWith(`Failed to save ${name} to local storage:`, expect.any(DOMException));
    }
  });
});
