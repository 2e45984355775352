// @vitest-environment jsdom
// The agents' model resolver: it waits for the keyring's secrets before
// resolving, and a missing keyring is told to the user once.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { keyring, resetKeyring } from "../../store/credentials/testKeyring";

vi.mock("../../host/bridge", async (importOriginal) => {
  const original = await importOriginal<typeof import("../../host/bridge")>();
  const { fakeKeyringInvoke } = await import("../../store/credentials/testKeyring");
  return { ...original, invoke: fakeKeyringInvoke };
});

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  resetKeyring();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

describe("installModelProviders", () => {
  it("resolves with the key restored from the keyring, even when asked right at start", async () => {
    keyring.items.set("groq-api-key", "restored-key");
    localStorage.setItem("provider-storage", JSON.stringify({ state: { textGenerationProvider: "groq" }, version: 0 }));
    const { installModelProviders } = await import("./install");
    const { resolveModel } = await import("../model");
    installModelProviders();
    const model = await resolveModel();
    expect(model).not.toBeNull();
    expect((model as { modelId: string }).modelId).toBe("moonshotai/kimi-k2-instruct-0905");
  });

  it("resolves nothing when the selected provider has no credential", async () => {
    localStorage.setItem("provider-storage", JSON.stringify({ state: { textGenerationProvider: "openai" }, version: 0 }));
    const { activeChatModel } = await import("./install");
    expect(await activeChatModel()).toBeNull();
  });

  it("tells the user once that keys last only for this run when there is no keyring", async () => {
    keyring.available = false;
    const { installModelProviders } = await import("./install");
    const { setAgentNotifier } = await import("../notices");
    const { useApiKeysStore } = await import("../../store/credentials/useApiKeysStore");
    const { KEYRING_UNAVAILABLE_MESSAGE } = await import("../../store/credentials/keyring");
    const error = vi.fn();
    setAgentNotifier({ loading: vi.fn(), success: vi.fn(), error, dismiss: vi.fn() });
    installModelProviders();
    await useApiKeysStore.getState().setGeminiApiKey("k1");
    await useApiKeysStore.getState().setGeminiApiKey("k2");
    expect(error).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith("Keyring not available", expect.objectContaining({ description: KEYRING_UNAVAILABLE_MESSAGE }));
  });
});
