// Signing out: database closed before its file is deleted, secrets and every local-storage entry gone, open chat reset.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTestDatabase } from "../store/tests/sqliteTestDatabase";
import { useChatStore } from "../store/useChatStore";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { setDatabaseOpener, useDBStore } from "../store/useDBStore";
import { useDataStore } from "../store/useDataStore";
import { usePreviewStore } from "../store/usePreviewStore";
import { signOut } from "./signOut";

const items = new Map<string, string>();
const storage = { clear: () => items.clear() };
let fixture: ReturnType<typeof createTestDatabase>;

beforeEach(async () => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  await useDataStore.getState().initDb();
  const chatId = (await useDataStore.getState().createChat("Groceries"))!;
  useChatStore.getState().loadChat({ id: chatId, title: "Groceries", emoji: null, messages: [], tables: [] });
  usePreviewStore.setState({ previewType: "table", selectedTableId: "t1" });
  useCurrentTableStore.setState({ currentTableId: "t1" });
  items.set("theme", "dark").set("chat-storage", "{}").set("api-keys-storage", "{}");
});
afterEach(() => {
  fixture.remove();
  vi.restoreAllMocks();
});

describe("signOut", () => {
  it("closes the database, then deletes it, clears secrets, stores and local storage, and goes to /login", async () => {
    const order: string[] = [];
    const navigate = vi.fn((path: string) => order.push(`navigate ${path}`));
    await signOut({
      deleteDatabase: async () => order.push(`delete (open: ${useDBStore.getState().isInitialized})`),
      clearSecrets: async () => void order.push("secrets"),
      storage,
      navigate,
    });
    expect(order).toEqual(["delete (open: false)", "secrets", "navigate /login"]);
    expect(items.size).toBe(0);
    expect(useDataStore.getState().chats).toEqual([]);
    expect(useChatStore.getState()).toMatchObject({ currentChatId: null, chatTitle: "Untitled Chat" });
    expect(usePreviewStore.getState()).toMatchObject({ previewType: "tips", selectedTableId: null });
    expect(useCurrentTableStore.getState().currentTableId).toBeNull();
  });

  it("reports a failure with its message and stays on the screen", async () => {
    const navigate = vi.fn();
    await expect(
      signOut({ deleteDatabase: async () => Promise.reject(new Error("Permission denied")), clearSecrets: async () => {}, storage, navigate }),
    ).rejects.toThrow("Failed to logout: Permission denied");
    expect(navigate).not.toHaveBeenCalled();
    expect(items.size).toBe(3);
  });
});
