// Chats, messages and reasoning steps through useDBStore/useDataStore against
// a real SQLite file built by the app's migration scripts.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDBStore, setDatabaseOpener } from "../useDBStore";
import { useDataStore } from "../useDataStore";
import { rowsToMessages } from "../conversions";
import type { MessageToSave } from "../types";
import { createTestDatabase, type SqliteTestDatabase } from "./sqliteTestDatabase";
import type { SQLInputValue } from "node:sqlite";

let fixture: ReturnType<typeof createTestDatabase>;
let db: SqliteTestDatabase;
let errors: ReturnType<typeof vi.spyOn>;
let logs: ReturnType<typeof vi.spyOn>;

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

beforeEach(async () => {
  fixture = createTestDatabase();
  db = fixture.db;
  setDatabaseOpener(async () => db);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  logs = vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  useDataStore.setState({ chats: [], unifiedTables: [], error: null, isChatLoading: false });
  await useDataStore.getState().initDb();
});

afterEach(async () => {
  await useDBStore.getState().close();
  vi.restoreAllMocks();
  vi.useRealTimers();
  fixture.remove();
});

const data = () => useDataStore.getState();
const rows = (sql: string, ...values: unknown[]) => db.raw.prepare(sql).all(...(values as SQLInputValue[])) as Record<string, unknown>[];

function message(id: string, extra: Partial<MessageToSave> = {}): MessageToSave {
  return { id, type: "text", content: `content of ${id}`, isUser: false, timestamp: "09:41", ...extra };
}

describe("database handle", () => {
  it("opens the app database and closes it", async () => {
    expect(useDBStore.getState()).toMatchObject({ db, isInitialized: true, error: null });
    expect(logs).toHaveBeenCalledWith("Database initialized successfully");
    await useDBStore.getState().close();
    expect(useDBStore.getState()).toMatchObject({ db: null, isInitialized: false });
    expect(db.closed).toBe(true);
    expect(logs).toHaveBeenCalledWith("Database connection closed");
  });

  it("keeps the message of a failed load, rethrows it from init and not from initDb", async () => {
    await useDBStore.getState().close();
    setDatabaseOpener(async () => {
      throw new Error("migration 5 failed earlier and left the database dirty");
    });
    await expect(useDBStore.getState().init()).rejects.toThrow("dirty");
    expect(errors).toHaveBeenCalledWith("Failed to initialize database:", expect.any(Error));
    expect(useDBStore.getState()).toMatchObject({ isInitialized: false, error: "migration 5 failed earlier and left the database dirty" });
    await expect(data().initDb()).resolves.toBeUndefined();
    expect(data().error).toContain("dirty");
  });

  it("refuses every repository call and store operation without a handle", async () => {
    await useDBStore.getState().close();
    const store = useDBStore.getState();
    await expect(store.chats.findAll()).rejects.toThrow("Database not initialized");
    await expect(store.chats.create("x")).rejects.toThrow("Database not initialized");
    await expect(store.logicalTables.findAllUnified()).rejects.toThrow("Database not initialized");
    await expect(store.tablesData.getLogicalTableId("t")).rejects.toThrow("Database not initialized");

    expect(await data().createChat("x")).toBeNull();
    expect(await data().loadChat("x")).toBeNull();
    await data().saveMessage("x", message("msg-1"));
    await data().deleteChat("x");
    expect(errors).toHaveBeenCalledWith("Failed to delete chat:", expect.objectContaining({ message: "Database not initialized" }));
    expect(data().error).toBe("Database not initialized");
  });
});

describe("chats", () => {
  it("creates, lists newest first, renames and deletes", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1000);
    const first = (await data().createChat("First"))!;
    vi.setSystemTime(2000);
    const second = (await data().createChat("Second", "📊"))!;
    expect(first).toMatch(UUID_V4);
    expect(data().chats.map((c) => c.id)).toEqual([second, first]);
    expect(rows("SELECT * FROM chats WHERE id = ?", second)).toEqual([
      { id: second, title: "Second", emoji: "📊", created_at: 2000, updated_at: 2000 },
    ]);

    vi.setSystemTime(3000);
    await data().updateChat(first, "Renamed");
    expect(data().chats[0]).toEqual({ id: first, title: "Renamed", emoji: null, created_at: 1000, updated_at: 3000 });
    expect(rows("SELECT title, emoji, updated_at FROM chats WHERE id = ?", first)).toEqual([
      { title: "Renamed", emoji: null, updated_at: 3000 },
    ]);

    await data().deleteChat(first);
    expect(data().chats.map((c) => c.id)).toEqual([second]);
    expect(await useDBStore.getState().chats.findById(first)).toBeNull();
  });

  it("reloads the list from the database when an update fails", async () => {
    const id = (await data().createChat("Kept"))!;
    useDataStore.setState({ chats: [] });
    vi.spyOn(db, "execute").mockRejectedValueOnce(new Error("disk I/O error"));
    await data().updateChat(id, "Lost");
    expect(errors).toHaveBeenCalledWith("Failed to update chat:", expect.any(Error));
    expect(data().error).toBe("disk I/O error");
    expect(data().chats.map((c) => c.title)).toEqual(["Kept"]);
  });
});

describe("saving and loading messages", () => {
  let chatId: string;
  let other: string;
  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1000);
    other = (await data().createChat("Other"))!;
    vi.setSystemTime(1500);
    chatId = (await data().createChat("Chat"))!;
  });

  it("stores an answer with three steps in order and moves the chat to the top", async () => {
    await data().saveMessage(chatId, message("msg-1", { type: "text", isUser: true, content: "top stories?" }));
    vi.setSystemTime(5000);
    await data().saveMessage(other, message("msg-2", { type: "reasoning", reasoningProgress: 100, provider: "gemini", modelName: "gemini-2.5-flash" }), [
      "**Calling tool:** goto",
      "**Result:** loaded",
      "**Calling tool:** get_content",
    ]);

    expect(rows("SELECT step_order, step_content FROM reasoning_steps ORDER BY step_order")).toEqual([
      { step_order: 0, step_content: "**Calling tool:** goto" },
      { step_order: 1, step_content: "**Result:** loaded" },
      { step_order: 2, step_content: "**Calling tool:** get_content" },
    ]);
    for (const r of rows("SELECT id FROM reasoning_steps")) expect(r.id).toMatch(UUID_V4);
    expect(rows("SELECT * FROM chat_messages WHERE id = 'msg-2'")).toEqual([
      {
        id: "msg-2",
        chat_id: other,
        type: "reasoning",
        content: "content of msg-2",
        image_url: null,
        is_user: 0,
        timestamp: "09:41",
        reasoning_progress: 100,
        provider: "gemini",
        model_name: "gemini-2.5-flash",
        created_at: 5000,
      },
    ]);
    expect(rows("SELECT updated_at FROM chats WHERE id = ?", other)).toEqual([{ updated_at: 5000 }]);
    expect(data().chats.map((c) => c.id)).toEqual([other, chatId]);
  });

  it("stores absent, empty and zero optional values as NULL and a file message's JSON unchanged", async () => {
    const fileContent = JSON.stringify({ text: "read this", files: [{ filepath: "/x/a.pdf", filename: "a.pdf", fileType: "pdf" }] });
    await data().saveMessage(chatId, { id: "msg-f", type: "text_file", content: fileContent, isUser: true, timestamp: "", imageUrl: "", reasoningProgress: 0, modelName: "" });
    await data().saveMessage(chatId, message("msg-t", { provider: "openai", modelName: "gpt-5" }), []);
    expect(rows("SELECT id, type, content, image_url, is_user, timestamp, reasoning_progress, provider, model_name FROM chat_messages ORDER BY id")).toEqual([
      { id: "msg-f", type: "text_file", content: fileContent, image_url: null, is_user: 1, timestamp: null, reasoning_progress: null, provider: null, model_name: null },
      { id: "msg-t", type: "text", content: "content of msg-t", image_url: null, is_user: 0, timestamp: "09:41", reasoning_progress: null, provider: "openai", model_name: "gpt-5" },
    ]);
    expect(rows("SELECT count(*) AS n FROM reasoning_steps")).toEqual([{ n: 0 }]);
  });

  it("logs and keeps the error for a provider outside the list or a missing chat, keeping earlier rows", async () => {
    await data().saveMessage(chatId, message("msg-bad", { provider: "ollama" as never }));
    expect(errors).toHaveBeenCalledWith("Failed to save message:", expect.objectContaining({ message: expect.stringContaining("CHECK constraint failed") }));
    await data().saveMessage("no-such-chat", message("msg-orphan"));
    expect(data().error).toContain("FOREIGN KEY constraint failed");
    expect(rows("SELECT count(*) AS n FROM chat_messages")).toEqual([{ n: 0 }]);

    // A step that fails part-way leaves the message and earlier steps in place (no transaction).
    await data().saveMessage(chatId, message("msg-s"), ["one", null as never, "three"]);
    expect(rows("SELECT step_content FROM reasoning_steps")).toEqual([{ step_content: "one" }]);
    expect(rows("SELECT id FROM chat_messages")).toEqual([{ id: "msg-s" }]);
  });

  it("loads a chat and attaches steps even though they are read in message-id order", async () => {
    // Ids sort opposite to time: "msg-b" is older than "msg-a".
    vi.setSystemTime(2000);
    await data().saveMessage(chatId, message("msg-z", { isUser: true, content: "question" }));
    vi.setSystemTime(3000);
    await data().saveMessage(chatId, message("msg-b", { type: "reasoning", reasoningProgress: 100, provider: "groq", modelName: "m1" }), ["b0", "b1"]);
    vi.setSystemTime(4000);
    await data().saveMessage(chatId, message("msg-a", { type: "reasoning", reasoningProgress: 100, provider: "gridwren", modelName: "m2", imageUrl: "img.png" }), ["a0", "a1", "a2"]);
    await data().saveMessage(other, message("msg-other"), ["not mine"]);

    const selects = vi.spyOn(db, "select");
    const loaded = (await data().loadChat(chatId))!;
    expect(loaded).toMatchObject({ id: chatId, title: "Chat" });
    expect(loaded.messages.map((m) => m.id)).toEqual(["msg-z", "msg-b", "msg-a"]);
    expect(loaded.reasoningSteps.map((s) => s.step_content)).toEqual(["a0", "a1", "a2", "b0", "b1"]);
    expect(selects).toHaveBeenCalledWith(expect.stringContaining("IN ($1, $2, $3)"), ["msg-z", "msg-b", "msg-a"]);
    expect(loaded.tables).toEqual([]);

    expect(rowsToMessages(loaded.messages, loaded.reasoningSteps)).toEqual([
      { type: "text", content: "question", isUser: true, timestamp: "09:41" },
      { type: "reasoning", content: "content of msg-b", isUser: false, timestamp: "09:41", reasoningProgress: 100, provider: "groq", model_name: "m1", reasoningSteps: ["b0", "b1"] },
      { type: "reasoning", content: "content of msg-a", isUser: false, timestamp: "09:41", reasoningProgress: 100, provider: "gridwren", model_name: "m2", reasoningSteps: ["a0", "a1", "a2"], imageUrl: "img.png" },
    ]);
  });

  it("loads a chat without messages with no step query, and answers null for a missing chat", async () => {
    const selects = vi.spyOn(db, "select");
    expect(await data().loadChat(chatId)).toMatchObject({ messages: [], reasoningSteps: [], tables: [] });
    expect(selects.mock.calls.some(([sql]) => sql.includes("reasoning_steps"))).toBe(false);
    expect(await data().loadChat("missing")).toBeNull();
  });

  it("deleting a chat removes its messages and steps through the cascade alone", async () => {
    await data().saveMessage(chatId, message("msg-1"), ["s0", "s1"]);
    const executes = vi.spyOn(db, "execute");
    await data().deleteChat(chatId);
    expect(executes.mock.calls.map(([sql]) => sql)).toEqual(["DELETE FROM chats WHERE id = $1"]);
    expect(rows("SELECT (SELECT count(*) FROM chat_messages) AS m, (SELECT count(*) FROM reasoning_steps) AS s")).toEqual([{ m: 0, s: 0 }]);
  });
});
