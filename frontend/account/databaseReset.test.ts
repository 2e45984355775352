// Deleting the database also forgets the open chat, so the next send makes a new chat instead of writing into a gone one.
import type { SQLInputValue } from "node:sqlite";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sendMessage } from "../chat/lazy";
import { useProviderStore } from "../store/credentials/useProviderStore";
import { createTestDatabase } from "../store/tests/sqliteTestDatabase";
import { useChatStore } from "../store/useChatStore";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { setDatabaseOpener, useDBStore } from "../store/useDBStore";
import { useDataStore } from "../store/useDataStore";
import { usePreviewStore } from "../store/usePreviewStore";
import { deleteLocalDatabase } from "./databaseReset";

let fixture: ReturnType<typeof createTestDatabase>;

beforeEach(async () => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  await useDataStore.getState().initDb();
});
afterEach(async () => {
  await useDBStore.getState().close();
  fixture.remove();
  vi.restoreAllMocks();
});

describe("deleting the database", () => {
  it("empties the lists and resets the open chat, preview and highlighted table; a later send creates a fresh chat", async () => {
    const oldChat = (await useDataStore.getState().createChat("Old"))!;
    useChatStore.getState().loadChat({ id: oldChat, title: "Old", emoji: null, messages: [{ type: "text", content: "x", isUser: true }], tables: [] });
    usePreviewStore.setState({ previewType: "table", selectedTableId: "t", sqlDialogTrigger: 5 });
    useCurrentTableStore.setState({ currentTableId: "t" });

    const removed: boolean[] = [];
    await deleteLocalDatabase(async () => {
      removed.push(useDBStore.getState().isInitialized);
      // The file is gone; opening it again makes a new one with the full schema.
      fixture.remove();
      fixture = createTestDatabase();
      setDatabaseOpener(async () => fixture.db);
    });
    expect(removed).toEqual([false]);
    expect(useDataStore.getState().chats).toEqual([]);
    expect(useChatStore.getState()).toMatchObject({ currentChatId: null, chatTitle: "Untitled Chat" });
    expect(usePreviewStore.getState()).toMatchObject({ previewType: "tips", selectedTableId: null, sqlDialogTrigger: 0 });
    expect(useCurrentTableStore.getState().currentTableId).toBeNull();

    // The next screen with the sidebar opens the database again; the send then makes a new chat.
    await useDataStore.getState().initDb();
    useProviderStore.setState({ textGenerationProvider: null });
    await sendMessage("hello again", null, { navigate: () => {}, notifyError: () => {}, readFile: async () => new Uint8Array() });
    const newChat = useChatStore.getState().currentChatId;
    expect(newChat).not.toBeNull();
    expect(newChat).not.toBe(oldChat);
    const rows = fixture.db.raw.prepare("SELECT chat_id, content FROM chat_messages").all() as Record<string, SQLInputValue>[];
    expect(rows).toEqual([{ chat_id: newChat, content: "hello again" }]);
  });
});
