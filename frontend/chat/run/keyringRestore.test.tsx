// @vitest-environment jsdom
// Right after start the keys are still on their way from the keyring: a send
// waits for them instead of saying the key is missing, and the chat's provider
// picker says nothing until they are back.
import { render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

let answerKeyring: () => void = () => {};
const keyringAnswered = new Promise<void>((resolve) => (answerKeyring = resolve));
const stored: Record<string, string> = { "gemini-api-key": "g-key-from-keyring" };
vi.mock("../../host/secrets", () => ({
  KeyringUnavailableError: class extends Error {},
  secrets: {
    get: async (name: string) => (await keyringAnswered, stored[name] ?? null),
    set: async () => undefined,
    delete: async () => undefined,
  },
}));

const { sendMessage } = await import("./sendMessage");
const { ProviderPicker } = await import("../input/ProviderPicker");
const { useApiKeysStore } = await import("../../store/credentials/useApiKeysStore");
const { useProviderStore } = await import("../../store/credentials/useProviderStore");
const { createTestDatabase } = await import("../../store/tests/sqliteTestDatabase");
const { setDatabaseOpener, useDBStore } = await import("../../store/useDBStore");
const { useDataStore } = await import("../../store/useDataStore");
const { useChatStore } = await import("../../store/useChatStore");
const { setDefaultModelResolver } = await import("../../agents");

let fixture: ReturnType<typeof createTestDatabase>;
beforeEach(async () => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  await useDataStore.getState().initDb();
  useChatStore.getState().resetChat();
  setDefaultModelResolver(() => null);
});
afterEach(async () => {
  await useDBStore.getState().close();
  fixture.remove();
  vi.restoreAllMocks();
});

describe("while the keyring has not answered yet", () => {
  it("a send waits for the keys and starts; the picker shows no 'missing key' text meanwhile", async () => {
    useProviderStore.setState({ textGenerationProvider: "gemini" });
    useApiKeysStore.setState({ geminiApiKey: null });
    render(
      <MemoryRouter>
        <ProviderPicker />
      </MemoryRouter>,
    );
    const notices: string[] = [];
    const sending = sendMessage("hello", null, { navigate: () => {}, readFile: async () => new Uint8Array(), notifyError: (title) => void notices.push(title) });
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.queryByText(/No API keys configured/)).toBeNull();
    expect(notices).toEqual([]);

    answerKeyring();
    expect((await sending).outcome).toBe("started");
    expect(notices).toEqual([]);
    await waitFor(() => expect(screen.getByTestId("provider-summary").textContent).toContain("Google Gemini"));
  });
});
