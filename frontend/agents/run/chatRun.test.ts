// Runs bound to their chat and placeholder message, with the records in a real
// SQLite database and the model behind the fake model server.
import type { SQLInputValue } from "node:sqlite";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useAgentStore } from "../../store/useAgentStore";
import { setDatabaseOpener, useDBStore } from "../../store/useDBStore";
import { useDataStore } from "../../store/useDataStore";
import { createTestDatabase } from "../../store/tests/sqliteTestDatabase";
import { setDefaultModelResolver } from "../model";
import { fakeModel, startFake, type FakeServer } from "../testing/fakeModels";
import { FakeSurface } from "../testing/fakeSurface";
import { FakeWebviews } from "../testing/fakeWebviews";
import type { ConversationEntry } from "../types";
import { requestChatTitle, startChatRun, wantsTitle, type IdentifiedMessage } from "./chatRun";


let server: FakeServer;
let fixture: ReturnType<typeof createTestDatabase>;
let views: FakeWebviews;
let surface: FakeSurface;
let chatA: string;
let chatB: string;

const rows = (sql: string, ...values: unknown[]) =>
  fixture.db.raw.prepare(sql).all(...(values as SQLInputValue[])) as Record<string, unknown>[];
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const ask = (text: string): ConversationEntry[] => [{ role: "user", content: text }];
const placeholder = (id: string): IdentifiedMessage => ({ id, type: "text", content: "Processing...", isUser: false });

const BROWSING = "specialized in browsing";
const PAGE = "http://shop.test/";

/** A run that opens the page, reads it, makes a table of it and answers; each step can be slowed down. */
const shopScenario = ({ extractionDelay = 0, answerDelay = 0 } = {}) => ({
  rules: [
    { match: { kind: "object", contains: "Widget" }, reply: { object: { name: "Products", columns: ["Product", "Price"], rows: [["Widget", 5], ["Gadget", 7]] }, delayMs: extractionDelay } },
    { match: { system: BROWSING, turn: 0 }, reply: { toolCalls: [{ name: "goto", args: { url: PAGE } }] } },
    { match: { system: BROWSING, turn: 1 }, reply: { toolCalls: [{ name: "get_content", args: {} }] } },
    { match: { system: BROWSING, turn: 2 }, reply: { toolCalls: [{ name: "generate_table", args: { content_source: "last_tool_content" } }] } },
    { match: { system: BROWSING, turn: 3 }, reply: { text: "## Table Extracted: Products", delayMs: answerDelay } },
  ],
});

beforeAll(async () => {
  server = await startFake();
  setDefaultModelResolver(() => fakeModel(server));
});
afterAll(async () => {
  setDefaultModelResolver(() => null);
  await server.close();
});

beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  useDataStore.setState({ chats: [], error: null });
  await useDataStore.getState().initDb();
  chatA = (await useDataStore.getState().createChat("Untitled Chat", "🛒"))!;
  chatB = (await useDataStore.getState().createChat("Other chat"))!;
  views = new FakeWebviews({ [PAGE]: { text: "Widget $5\nGadget $7", html: "<ul><li>Widget $5</li><li>Gadget $7</li></ul>", title: "Shop" } });
  surface = new FakeSurface(chatA);
  server.clearRequests();
});

afterEach(async () => {
  await useDBStore.getState().close();
  fixture.remove();
  vi.restoreAllMocks();
});

function start(chatId: string, messageId: string, history = ask("list the shop's products")) {
  surface.list(chatId).push(placeholder(messageId));
  return startChatRun({ chatId, messageId, history, provider: "gemini", model: "gemini-2.5-flash", surface, webviews: views });
}

describe("a run bound to its chat", () => {
  it("browses, stores its table and answer under its chat, and changes only its own message", async () => {
    server.setScenario(shopScenario());
    surface.list(chatA).push({ id: "older", type: "text", content: "an older answer", isUser: false });
    const run = start(chatA, "msg-1-aaaaaaaaa");
    // A newer message after the placeholder: progress must not land on "the last message".
    surface.list(chatA).push({ id: "newer", type: "text", content: "typed meanwhile", isUser: true });

    const outcome = await run.done;
    expect(outcome.kind).toBe("completed");

    const list = surface.list(chatA);
    expect(list.map((m) => m.id)).toEqual(["older", "msg-1-aaaaaaaaa", "newer"]);
    expect(list[2].content).toBe("typed meanwhile");
    expect(list[1]).toMatchObject({
      type: "reasoning",
      content: "## Table Extracted: Products",
      reasoningProgress: 100,
      provider: "gemini",
      model_name: "gemini-2.5-flash",
      toolsCalled: ["goto", "get_content", "generate_table"],
    });
    expect(list[1].reasoningSteps).toHaveLength(6);
    expect(surface.tables.get(chatA)?.map((t) => t.name)).toEqual(["Products"]);
    expect(surface.previews).toEqual([[chatA, "web"], [chatA, "table"], [chatA, "table"]]);
    expect(surface.browser.get(chatA)).toEqual({ url: PAGE, exists: true });
    expect(views.calls[1]).toEqual(["create_webview", expect.objectContaining({ label: `webview-${chatA}` })]);

    const [message] = rows("SELECT * FROM chat_messages WHERE chat_id = ?", chatA);
    expect(message).toMatchObject({ id: "msg-1-aaaaaaaaa", type: "reasoning", reasoning_progress: 100, provider: "gemini", model_name: "gemini-2.5-flash", is_user: 0 });
    const steps = rows("SELECT step_content FROM reasoning_steps WHERE message_id = ? ORDER BY step_order", "msg-1-aaaaaaaaa");
    expect(steps.map((s) => s.step_content)).toEqual(list[1].reasoningSteps);
    const [table] = rows("SELECT * FROM tables_data WHERE chat_id = ?", chatA);
    expect(JSON.parse(table.rows_json as string)).toEqual([["Widget", 5], ["Gadget", 7]]);
    expect(table.id).toMatch(/^table-\d+-[0-9a-z]{1,9}$/);
    expect(rows("SELECT table_type, num_rows FROM logical_tables WHERE id = ?", table.table_id)).toEqual([{ table_type: "table_data", num_rows: 2 }]);
    expect(rows("SELECT * FROM chat_messages WHERE chat_id = ?", chatB)).toEqual([]);
    expect(useAgentStore.getState().agents["browser-use"]).toMatchObject({ status: "completed", chatId: chatA, progress: { progress: 100 } });
  });

  it("changes nothing on screen once its chat is left, and still stores its records under its chat", async () => {
    server.setScenario(shopScenario({ answerDelay: 150 }));
    surface.list(chatB).push({ id: "b-1", type: "text", content: "B's last message", isUser: false });
    const run = start(chatA, "msg-2-aaaaaaaaa");
    await vi.waitFor(() => expect(surface.list(chatA)[0].content).toBe("Processing..."), { timeout: 2000 });
    await vi.waitFor(() => expect(views.commandNames()).toContain("get_content"), { timeout: 2000 });
    surface.open = chatB; // the user switches chats while the run goes on

    expect((await run.done).kind).toBe("completed");
    expect(surface.list(chatB)).toEqual([{ id: "b-1", type: "text", content: "B's last message", isUser: false }]);
    expect(surface.tables.get(chatB)).toBeUndefined();
    expect(surface.previews.filter(([chat]) => chat === chatB)).toEqual([]);
    expect(rows("SELECT id FROM chat_messages WHERE chat_id = ?", chatA)).toEqual([{ id: "msg-2-aaaaaaaaa" }]);
    expect(rows("SELECT name FROM tables_data WHERE chat_id = ?", chatA)).toEqual([{ name: "Products" }]);
    expect(rows("SELECT id FROM chat_messages WHERE chat_id = ?", chatB)).toEqual([]);
  });

  it.each([
    ["a refused request", { status: 400, error: "Bad key" }, "Bad key"],
    ["a server error, after the retries", { status: 500, headers: { "retry-after-ms": "10" }, error: "Internal failure" }, "Internal failure"],
  ])("puts the apology in the placeholder's place and stores it as text after %s", async (_case, reply, reason) => {
    server.setScenario({ rules: [{ match: { system: BROWSING }, reply }] });
    surface.list(chatA).push({ id: "question", type: "text", content: "list the shop's products", isUser: true });
    const run = start(chatA, "msg-3-aaaaaaaaa");
    const outcome = await run.done;
    expect(outcome).toEqual({ kind: "failed", message: expect.stringContaining(reason) });
    const apology = `Sorry, I encountered an error while processing your request: ${(outcome as { message: string }).message}`;
    expect(surface.list(chatA).map((m) => [m.id, m.content])).toEqual([
      ["question", "list the shop's products"],
      ["msg-3-aaaaaaaaa", apology],
    ]);
    expect(run.current()).toMatchObject({ id: "msg-3-aaaaaaaaa", content: apology });
    expect(rows("SELECT id, type, content FROM chat_messages WHERE chat_id = ?", chatA)).toEqual([{ id: "msg-3-aaaaaaaaa", type: "text", content: apology }]);
    expect(useAgentStore.getState().agents["browser-use"]).toMatchObject({ status: "error" });
  });
});

describe("stopping a run", () => {
  it("aborts the model call in flight, ends as cancelled, and nothing of it lands afterwards", async () => {
    server.setScenario(shopScenario({ extractionDelay: 400 }));
    const run = start(chatA, "msg-4-aaaaaaaaa");
    // Stop while the table extraction of generate_table is waiting on the model.
    await vi.waitFor(() => expect(server.requests().some((r) => r.normalized?.schema)).toBe(true), { timeout: 3000 });
    run.cancel();
    expect(surface.list(chatA)[0]).toMatchObject({ id: "msg-4-aaaaaaaaa", content: "Cancelled by user" });
    expect(useAgentStore.getState().agents["browser-use"]).toMatchObject({ status: "idle", error: "Cancelled by user" });
    expect(await run.done).toEqual({ kind: "cancelled" });
    expect(useAgentStore.getState().agents["text-generation"]).toMatchObject({ status: "idle", error: "Cancelled by user" });

    // The user asks again in the same chat; the newer message must stay as the new run leaves it.
    server.setScenario({ rules: [{ match: { system: BROWSING, lastUser: "again" }, reply: { text: "Second answer." } }] });
    const second = start(chatA, "msg-5-aaaaaaaaa", ask("again"));
    expect((await second.done).kind).toBe("completed");
    await sleep(500); // longer than the stopped extraction would have taken

    expect(surface.list(chatA).map((m) => [m.id, m.content])).toEqual([
      ["msg-4-aaaaaaaaa", "Cancelled by user"],
      ["msg-5-aaaaaaaaa", "Second answer."],
    ]);
    expect(surface.tables.get(chatA)).toBeUndefined();
    expect(rows("SELECT id FROM chat_messages WHERE chat_id = ?", chatA)).toEqual([{ id: "msg-5-aaaaaaaaa" }]);
    expect(rows("SELECT * FROM tables_data")).toEqual([]);
    // The stopped run asked for no further turn after its extraction.
    expect(server.requests().filter((r) => r.normalized?.system?.includes(BROWSING) && r.normalized.turn === 3)).toEqual([]);
  });
});

describe("chat titles", () => {
  it.each([
    ["the first message of an untitled chat", { chatId: "c", title: "Untitled Chat", messageCount: 1 }, true],
    ["a second message", { chatId: "c", title: "Untitled Chat", messageCount: 3 }, false],
    ["a chat the user renamed", { chatId: "c", title: "Groceries", messageCount: 1 }, false],
    ["no chat yet", { chatId: null, title: "Untitled Chat", messageCount: 1 }, false],
  ])("title wanted for %s", (_case, chat, expected) => {
    expect(wantsTitle(chat)).toBe(expected);
  });

  it("gives a late title to the chat it was asked for, keeping its emoji when none came back", async () => {
    server.setScenario({ rules: [{ match: { contains: "Generate a concise, descriptive title" }, reply: { object: { title: "Shop products overview" }, delayMs: 100 } }] });
    const pending = requestChatTitle({ chatId: chatA, text: 'list "all" products', surface });
    surface.open = chatB;
    await pending;
    expect(surface.titles).toEqual([]);
    expect(rows("SELECT title, emoji FROM chats WHERE id = ?", chatA)).toEqual([{ title: "Shop products overview", emoji: "🛒" }]);
    expect(rows("SELECT title FROM chats WHERE id = ?", chatB)).toEqual([{ title: "Other chat" }]);
    const [request] = server.requests({ provider: "gemini" });
    expect(request.normalized!.messages[0].text).toContain('based on this user message: "list "all" products"');
    expect(request.normalized!.system).toBeNull();
  });

  it("sets the title on screen when its chat is still open", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object: { title: "Shopping", emoji: "🛍️" } } }] });
    await requestChatTitle({ chatId: chatA, text: "list products", surface });
    expect(surface.titles).toEqual([[chatA, "Shopping", "🛍️"]]);
  });
});
