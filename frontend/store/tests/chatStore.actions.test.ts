// @vitest-environment jsdom
// The open chat's actions that reach beyond the store: the title and emoji
// written through to the chat's row, and the list edits at their edges.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useChatStore, defaultChatFields } from "../useChatStore";
import { useDataStore } from "../useDataStore";
import { useDBStore, setDatabaseOpener } from "../useDBStore";
import { createTestDatabase } from "./sqliteTestDatabase";

let fixture: ReturnType<typeof createTestDatabase>;

beforeEach(async () => {
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  vi.spyOn(console, "log").mockImplementation(() => {});
  await useDBStore.getState().init();
  useChatStore.setState(defaultChatFields());
});

afterEach(async () => {
  await useDBStore.getState().close();
  vi.restoreAllMocks();
  fixture.remove();
});

const chatRow = (id: string) => fixture.db.raw.prepare("SELECT title, emoji FROM chats WHERE id = ?").get(id);

describe("title and emoji of the open chat", () => {
  it("are written to the chat's row", async () => {
    const id = (await useDataStore.getState().createChat("Untitled Chat"))!;
    useChatStore.getState().setCurrentChatId(id);
    useChatStore.getState().setChatTitle("Top stories");
    useChatStore.getState().setChatEmoji("📰");
    await vi.waitFor(() => expect(chatRow(id)).toEqual({ title: "Top stories", emoji: "📰" }));
  });

  it("change only the store when no chat is open", async () => {
    const id = (await useDataStore.getState().createChat("Other"))!;
    useChatStore.getState().setChatTitle("Draft");
    expect(useChatStore.getState().chatTitle).toBe("Draft");
    await new Promise((r) => setTimeout(r, 20));
    expect(chatRow(id)).toEqual({ title: "Other", emoji: null });
  });
});

describe("message and record edits", () => {
  it("updateLastMessage replaces the last message, or starts the list when it is empty", () => {
    const chat = useChatStore.getState();
    chat.setMessages([]);
    chat.updateLastMessage({ type: "text", content: "only", isUser: false });
    expect(useChatStore.getState().messages).toEqual([{ type: "text", content: "only", isUser: false }]);
    chat.addMessage({ type: "text", content: "second", isUser: true });
    chat.updateLastMessage({ type: "reasoning", content: "final", isUser: false });
    expect(useChatStore.getState().messages.map((m) => m.content)).toEqual(["only", "final"]);
  });

  it("stamps ids and times on added records, keeping a table's own id", () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    const chat = useChatStore.getState();
    expect(chat.addTable({ id: "table-1-abc", name: "A", columns: [], rows: [] })).toBe("table-1-abc");
    expect(chat.addTransaction({ tableId: "t", tableName: "A", sqlQuery: "SELECT 1", resultColumns: [], resultRows: [], rowCount: 0 })).toMatch(
      /^transaction-1700000000000-[0-9a-z]{1,9}$/,
    );
    const verification = chat.addVerificationResult({
      tableId: "t",
      chatId: "c",
      tableName: "A",
      tableNameCorrect: true,
      missingColumns: [],
      extraColumns: [],
      renamedColumns: [],
      rowDiscrepancies: [],
      summary: "ok",
    });
    expect(verification).toMatch(/^verification-1700000000000-[0-9a-z]{1,9}$/);
    const state = useChatStore.getState();
    expect(state.tables[0].createdAt).toBe(1_700_000_000_000);
    expect(state.transactions[0]).toMatchObject({ createdAt: 1_700_000_000_000, sqlQuery: "SELECT 1" });
  });

  it("resetChat brings back every default, including the welcome message", () => {
    const chat = useChatStore.getState();
    chat.loadChat({ id: "c", title: "T", emoji: "🙂", messages: [], tables: [{ id: "x", name: "x", columns: [], rows: [], createdAt: 1 }] });
    chat.setPendingMessage("later");
    chat.resetChat();
    const { messages, ...rest } = useChatStore.getState();
    const { messages: defaultMessages, ...defaults } = defaultChatFields();
    expect(rest).toMatchObject(defaults);
    expect(messages).toEqual(defaultMessages);
  });
});
