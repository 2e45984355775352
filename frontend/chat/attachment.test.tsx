// @vitest-environment jsdom
// The picked file on the chat screen: a send refused for want of a key keeps it,
// a send that goes ahead clears it.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../host/dialogs", () => ({ dialogs: { open: async () => "/home/u/report.pdf", save: async () => null } }));
vi.mock("../host/files", async (original) => ({
  ...(await original<typeof import("../host/files")>()),
  files: { readBytes: async () => new TextEncoder().encode("%PDF-1.4 tiny") },
}));

const { renderApp } = await import("../testing/renderApp");
const { createTestDatabase } = await import("../store/tests/sqliteTestDatabase");
const { setDatabaseOpener, useDBStore } = await import("../store/useDBStore");
const { useDataStore } = await import("../store/useDataStore");
const { useChatStore } = await import("../store/useChatStore");
const { useApiKeysStore } = await import("../store/credentials/useApiKeysStore");
const { useProviderStore } = await import("../store/credentials/useProviderStore");
const { setDefaultModelResolver } = await import("../agents");

let fixture: ReturnType<typeof createTestDatabase>;
beforeEach(async () => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  useDataStore.setState({ chats: [], error: null });
  useChatStore.getState().resetChat();
  useChatStore.getState().setCurrentChatId(null);
});
afterEach(async () => {
  setDefaultModelResolver(() => null);
  await useDBStore.getState().close();
  fixture.remove();
  vi.restoreAllMocks();
});

async function pickPdf() {
  const trigger = screen.getByLabelText("Upload file");
  fireEvent.pointerDown(trigger, { button: 0, ctrlKey: false, pointerType: "mouse" });
  fireEvent.click(await screen.findByRole("menuitem", { name: "PDF" }));
  await screen.findByTestId("attachment");
}

describe("the picked file", () => {
  it.each([
    { name: "a send stopped by a missing key keeps it", key: null, kept: true },
    { name: "a send that starts a run clears it", key: "g-key", kept: false },
  ])("$name", async ({ key, kept }) => {
    useApiKeysStore.setState({ geminiApiKey: key });
    useProviderStore.setState({ textGenerationProvider: "gemini" });
    setDefaultModelResolver(() => null); // a started run fails at once; only the send matters here
    renderApp("/chats");
    await pickPdf();
    fireEvent.click(screen.getByText("Summarize"));
    await waitFor(() => expect(useChatStore.getState().messages.some((m) => m.isUser)).toBe(true));
    await waitFor(() => expect(useDataStore.getState().chats).toHaveLength(1));
    if (kept) {
      await waitFor(() => expect(screen.getByText(/Gemini API key not configured/)).toBeTruthy());
      expect(screen.getByTestId("attachment").textContent).toContain("report.pdf");
    } else {
      await waitFor(() => expect(screen.queryByTestId("attachment")).toBeNull());
    }
  });
});
