// The send flow against a real SQLite file and the fake model server: what is
// shown, what is stored, and in which order.
import type { SQLInputValue } from "node:sqlite";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setDefaultModelResolver } from "../../agents";
import { fakeModel, startFake, type FakeServer } from "../../agents/testing/fakeModels";
import { FakeWebviews } from "../../agents/testing/fakeWebviews";
import { useApiKeysStore } from "../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../store/credentials/useProviderStore";
import { createTestDatabase } from "../../store/tests/sqliteTestDatabase";
import { useChatStore } from "../../store/useChatStore";
import { setDatabaseOpener, useDBStore } from "../../store/useDBStore";
import { useDataStore } from "../../store/useDataStore";
import { createChatModel } from "../../agents";
import { openChat } from "../chatActions";
import { sendMessage, stopProcessing, type ErrorNotice } from "./sendMessage";
import { useChatRunsStore } from "./useChatRunsStore";

let server: FakeServer;
let fixture: ReturnType<typeof createTestDatabase>;
let notices: Array<[string, ErrorNotice]>;
const navigate = vi.fn();

const rows = (sql: string, ...values: unknown[]) =>
  fixture.db.raw.prepare(sql).all(...(values as SQLInputValue[])) as Record<string, unknown>[];
const BROWSING = "specialized in browsing";
const PAGE = "http://shop.test/";
const browsing = () => server.requests().filter((r) => r.normalized?.system?.includes(BROWSING));
const titleRequests = () => server.requests().filter((r) => r.normalized?.schema);
const TITLE = { match: { contains: "Generate a concise, descriptive title" }, reply: { object: { title: "Shop products", emoji: "🛒" } } };

const deps = () => ({
  navigate,
  notifyError: (title: string, notice: ErrorNotice) => notices.push([title, notice]),
  readFile: async () => new TextEncoder().encode("%PDF-1.4 tiny"),
  webviews: new FakeWebviews({ [PAGE]: { text: "Widget $5", html: "<p>Widget $5</p>", title: "Shop" } }),
});

function useProvider(provider: "gemini" | null, key: string | null = "test-key") {
  useApiKeysStore.setState({ geminiApiKey: key });
  useProviderStore.setState({ textGenerationProvider: provider });
}

beforeAll(async () => {
  const items = new Map<string, string>();
  globalThis.localStorage ??= {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
    clear: () => items.clear(),
    key: (i: number) => [...items.keys()][i] ?? null,
    get length() {
      return items.size;
    },
  } as Storage;
  server = await startFake();
  setDefaultModelResolver(() => fakeModel(server));
});
afterAll(async () => {
  setDefaultModelResolver(() => null);
  await server.close();
});

beforeEach(async () => {
  for (const level of ["log", "info", "warn"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  useDataStore.setState({ chats: [], error: null });
  await useDataStore.getState().initDb();
  useChatStore.getState().resetChat();
  useChatRunsStore.setState({ busy: {} });
  notices = [];
  server.clearRequests();
  useProvider("gemini");
});
afterEach(async () => {
  await useDBStore.getState().close();
  fixture.remove();
  vi.restoreAllMocks();
});

describe("sending in a fresh chat", () => {
  it("creates the chat, stores the message before any model call, retitles the chat and stores the reasoning answer", async () => {
    let storedWhenModelAsked: unknown[] | null = null;
    server.setScenario({
      rules: [
        TITLE,
        { match: { system: BROWSING, toolResult: "goto" }, reply: { text: "The shop sells widgets." } },
        { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goto", args: { url: PAGE } }], delayMs: 150 } },
      ],
    });
    const sent = sendMessage("  what does the shop sell?  ", null, deps());
    // While the first model turn is held back, the database already has the chat and the user's message.
    await vi.waitFor(() => expect(server.requests().length).toBeGreaterThan(0));
    storedWhenModelAsked = rows("SELECT content, is_user FROM chat_messages");
    const { outcome, run } = await sent;
    expect(outcome).toBe("started");
    await run!.done;

    expect(storedWhenModelAsked).toEqual([{ content: "what does the shop sell?", is_user: 1 }]);
    const chatId = useChatStore.getState().currentChatId!;
    expect(chatId).toMatch(/^[0-9a-f-]{36}$/);
    await vi.waitFor(() => expect(rows("SELECT title, emoji FROM chats")).toEqual([{ title: "Shop products", emoji: "🛒" }]));
    expect(useChatStore.getState().chatTitle).toBe("Shop products");

    const answer = rows("SELECT id, type, content, reasoning_progress, provider, model_name FROM chat_messages WHERE is_user = 0");
    expect(answer).toEqual([
      expect.objectContaining({ type: "reasoning", content: "The shop sells widgets.", reasoning_progress: 100, provider: "gemini", model_name: "gemini-2.5-flash" }),
    ]);
    expect(rows("SELECT COUNT(*) AS n FROM reasoning_steps WHERE message_id = ?", answer[0].id)).toEqual([{ n: 2 }]);
    const last = useChatStore.getState().messages.at(-1)!;
    expect(last).toMatchObject({ type: "reasoning", content: "The shop sells widgets.", reasoningProgress: 100, toolsCalled: ["goto"] });
    expect(useChatRunsStore.getState().busy).toEqual({});
  });

  it("does not retitle on the second message", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: BROWSING }, reply: { text: "ok" } }] });
    await (await sendMessage("first", null, deps())).run!.done;
    await vi.waitFor(() => expect(useChatStore.getState().chatTitle).toBe("Shop products"));
    useChatStore.getState().setChatTitle("Renamed");
    server.clearRequests();
    await (await sendMessage("second", null, deps())).run!.done;
    await new Promise((r) => setTimeout(r, 50));
    expect(titleRequests()).toEqual([]);
    expect(useChatStore.getState().chatTitle).toBe("Renamed");
  });
});

describe("a send that cannot reach a model", () => {
  it.each([
    ["no provider selected", null, "test-key", "Text generation provider not configured", "Please visit Account settings to configure your API keys and provider."],
    ["the provider's key missing", "gemini", null, "Gemini API key not configured", "Please visit Account settings to configure your API key."],
  ] as const)("%s: the message stays and is stored, no assistant message is added", async (_case, provider, key, title, description) => {
    useProvider(provider, key);
    const { outcome } = await sendMessage("hello", null, deps());
    expect(outcome).not.toBe("started");
    expect(notices).toEqual([[title, expect.objectContaining({ description, action: expect.objectContaining({ label: "Go to Account" }) })]]);
    notices[0][1].action!.onClick();
    expect(navigate).toHaveBeenCalledWith("/account");
    const messages = useChatStore.getState().messages;
    expect(messages.map((m) => [m.isUser, m.content])).toEqual([[false, expect.stringContaining("Hello!")], [true, "hello"]]);
    expect(rows("SELECT content, is_user FROM chat_messages")).toEqual([{ content: "hello", is_user: 1 }]);
    expect(browsing()).toEqual([]);
    expect(useChatRunsStore.getState().busy).toEqual({});
  });

  it("without a chat id it says so and leaves no placeholder behind", async () => {
    await useDBStore.getState().close(); // creating the chat fails
    const { outcome } = await sendMessage("hello", null, deps());
    expect(outcome).toBe("no-chat");
    expect(notices.map(([t]) => t)).toEqual(["Failed to create chat"]);
    expect(useChatStore.getState().messages.some((m) => m.content === "Processing...")).toBe(false);
    expect(useChatStore.getState().currentChatId).toBeNull();
    expect(useChatRunsStore.getState().busy).toEqual({});
  });
});

describe("runs that fail or are stopped", () => {
  const failures = [
    { name: "a refused turn after a tool call", rules: [
        { match: { system: BROWSING, toolResult: "goto" }, reply: { status: 400, error: "Bad key" } },
        { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goto", args: { url: PAGE } }] } },
      ], reason: /Bad key/ },
    { name: "a server error on every attempt", rules: [{ match: { system: BROWSING }, reply: { status: 500, headers: { "retry-after-ms": "10" }, error: "Internal failure" } }], reason: /Internal failure/ },
    { name: "a model server that never answers", rules: [{ match: { system: BROWSING }, reply: { text: "too late", delayMs: 5000 } }],
      reason: /^No answer from Google Gemini for 0.3 seconds; the request was stopped \(setting GRIDWREN_MODEL_TIMEOUT_SECONDS\)$/ },
  ];
  it.each(failures)("$name: the apology takes the placeholder's place, also after leaving and coming back", async ({ rules, reason }) => {
    (globalThis as { window?: unknown }).window = { __GRIDWREN_CONFIG__: { geminiBaseUrl: server.baseUrls.gemini, modelTimeoutSeconds: 0.3 } };
    vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      server.setScenario({ rules: [TITLE, ...rules] });
      const resolveModel = () => createChatModel("gemini", "test-key", "gemini-2.5-flash");
      const { run } = await sendMessage("list products", null, { ...deps(), resolveModel });
      expect((await run!.done).kind).toBe("failed");
      const chatId = useChatStore.getState().currentChatId!;
      const onScreen = () => useChatStore.getState().messages as Array<{ id?: string; content: string; isUser: boolean }>;
      const apology = onScreen().at(-1)!;
      expect(apology.id).toBe(run!.messageId);
      expect(apology.content.replace("Sorry, I encountered an error while processing your request: ", "")).toMatch(reason);
      expect(onScreen().map((m) => m.content)).toEqual([expect.stringContaining("Hello!"), "list products", apology.content]);
      expect(rows("SELECT id, content FROM chat_messages WHERE is_user = 0")).toEqual([{ id: run!.messageId, content: apology.content }]);

      useChatStore.getState().resetChat();
      await openChat({ id: chatId, pathname: "/chats", navigate });
      expect(onScreen().map((m) => m.content).slice(-2)).toEqual(["list products", apology.content]);
      expect(onScreen().some((m) => m.content === "Processing...")).toBe(false);
    } finally {
      delete (globalThis as { window?: unknown }).window;
    }
  });

  it("Stop ends the run at once; its late answer changes neither the newer messages nor the database", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: BROWSING }, reply: { text: "late answer", delayMs: 300 } }] });
    const { run } = await sendMessage("slow question", null, deps());
    const chatId = useChatStore.getState().currentChatId;
    expect(useChatRunsStore.getState().busy[chatId!]).toBeDefined();
    stopProcessing(chatId);
    expect(useChatRunsStore.getState().busy).toEqual({});
    expect(useChatStore.getState().messages.at(-1)!.content).toBe("Cancelled by user");

    server.setScenario({ rules: [{ match: { system: BROWSING }, reply: { text: "fresh answer" } }] });
    await (await sendMessage("next question", null, deps())).run!.done;
    await run!.done;
    await new Promise((r) => setTimeout(r, 350));
    const contents = useChatStore.getState().messages.map((m) => m.content);
    expect(contents.slice(-2)).toEqual(["next question", "fresh answer"]);
    expect(contents).not.toContain("late answer");
    expect(rows("SELECT content FROM chat_messages WHERE content = 'late answer'")).toEqual([]);
  });

  it("a stopped run's \"Cancelled by user\" is not part of the next request", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: BROWSING }, reply: { text: "late answer", delayMs: 300 } }] });
    const { run } = await sendMessage("slow question", null, deps());
    stopProcessing(useChatStore.getState().currentChatId);
    await run!.done;
    server.setScenario({ rules: [{ match: { system: BROWSING }, reply: { text: "fresh answer" } }] });
    server.clearRequests();
    await (await sendMessage("next question", null, deps())).run!.done;
    const [next] = browsing();
    const sent = next.normalized!.messages.map((m) => [m.role, m.text]);
    expect(sent.slice(-2)).toEqual([["user", "slow question"], ["user", "next question"]]);
    expect(JSON.stringify(next.body)).not.toContain("Cancelled by user");
  });

  it("Stop pressed before the run starts keeps any run from starting", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: "specialized in" }, reply: { text: "should not run" } }] });
    let finishRead: (bytes: Uint8Array) => void = () => {};
    let reading = false;
    const readFile = () => ((reading = true), new Promise<Uint8Array>((r) => (finishRead = r)));
    const sending = sendMessage("read it", { path: "/a.png", name: "a.png", type: "image" }, { ...deps(), readFile });
    await vi.waitFor(() => expect(reading).toBe(true));
    stopProcessing(useChatStore.getState().currentChatId);
    finishRead(new Uint8Array([1]));
    expect((await sending).outcome).toBe("stopped");
    expect(useChatStore.getState().messages.some((m) => m.content === "Processing...")).toBe(false);
    await new Promise((r) => setTimeout(r, 50));
    expect(server.requests().filter((r) => r.normalized?.system?.includes("analyzing uploaded files"))).toEqual([]);
  });

  it("switching chats mid-run leaves the other chat's messages alone and stores the answer under its own chat", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: BROWSING }, reply: { text: "answer for A", delayMs: 150 } }] });
    const { run } = await sendMessage("question in A", null, deps());
    const chatA = useChatStore.getState().currentChatId!;
    const chatB = (await useDataStore.getState().createChat("B"))!;
    useChatStore.getState().loadChat({ id: chatB, title: "B", emoji: null, messages: [{ type: "text", content: "B's own", isUser: true }], tables: [] });
    await run!.done;
    expect(useChatStore.getState().messages.map((m) => m.content)).toEqual(["B's own"]);
    expect(rows("SELECT chat_id FROM chat_messages WHERE content = 'answer for A'")).toEqual([{ chat_id: chatA }]);
  });
});

describe("a chat reopened while its run goes on", () => {
  it.each([
    ["the open chat clicked again", false],
    ["another chat opened, then this one", true],
  ])("%s: shows the placeholder with live progress, then the answer as stored", async (_case, leaveFirst) => {
    server.setScenario({
      rules: [
        TITLE,
        { match: { system: BROWSING, toolResult: "goto" }, reply: { text: "The shop sells widgets.", delayMs: 250 } },
        { match: { system: BROWSING }, reply: { toolCalls: [{ name: "goto", args: { url: PAGE } }], delayMs: 150 } },
      ],
    });
    const { run } = await sendMessage("what does the shop sell?", null, deps());
    const chatA = useChatStore.getState().currentChatId!;
    const shown = () => useChatStore.getState().messages as Array<{ id?: string; content: string; type: string }>;
    if (leaveFirst) {
      const chatB = (await useDataStore.getState().createChat("B"))!;
      await openChat({ id: chatB, pathname: "/chats", navigate });
      expect(shown().some((m) => m.id === run!.messageId)).toBe(false);
    }
    await openChat({ id: chatA, pathname: "/chats", navigate });
    expect(shown().at(-1)).toMatchObject({ id: run!.messageId });
    expect(shown().at(-1)!.content).toBe("Processing...");
    expect(chatA in useChatRunsStore.getState().busy).toBe(true); // Stop stays offered

    // The goto step lands on the reopened list before the answer does.
    await vi.waitFor(() => expect(shown().at(-1)).toMatchObject({ id: run!.messageId, type: "reasoning" }), { timeout: 3000 });
    await run!.done;
    const [stored] = rows("SELECT id, content FROM chat_messages WHERE is_user = 0");
    expect(stored).toEqual({ id: run!.messageId, content: "The shop sells widgets." });
    expect(shown().at(-1)).toMatchObject({ id: run!.messageId, content: "The shop sells widgets.", reasoningProgress: 100 });
    expect(shown().filter((m) => m.id === run!.messageId)).toHaveLength(1);
  });
});

describe("a message with a file", () => {
  it("that cannot be read gets the apology in the chat, stored after the message, and no model call", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    server.setScenario({ rules: [TITLE, { match: { system: "specialized in" }, reply: { text: "should not run" } }] });
    const readFile = async () => {
      throw new Error("Permission denied: /home/u/locked.pdf");
    };
    const file = { path: "/home/u/locked.pdf", name: "locked.pdf", type: "pdf" as const };
    const { outcome } = await sendMessage("Summarize this pdf", file, { ...deps(), readFile });
    expect(outcome).toBe("unreadable-file");
    const apology = "Sorry, I encountered an error while processing your request: Permission denied: /home/u/locked.pdf";
    expect(useChatStore.getState().messages.slice(-2).map((m) => [m.isUser, m.type, m.content])).toEqual([
      [true, "text_file", expect.stringContaining("locked.pdf")],
      [false, "text", apology],
    ]);
    expect(rows("SELECT is_user, content FROM chat_messages ORDER BY rowid").map((r) => r.is_user)).toEqual([1, 0]);
    expect(rows("SELECT content FROM chat_messages WHERE is_user = 0")).toEqual([{ content: apology }]);
    expect(notices).toEqual([]);
    expect(server.requests().filter((r) => r.normalized?.system?.includes("specialized in"))).toEqual([]);
    expect(useChatRunsStore.getState().busy).toEqual({});
  });

  it("is stored as text_file JSON, sends the bytes with their media type, and is left out of later history", async () => {
    server.setScenario({ rules: [TITLE, { match: { system: "specialized in" }, reply: { text: "done" } }] });
    const file = { path: "/home/u/report.pdf", name: "report.pdf", type: "pdf" as const };
    await (await sendMessage("Summarize this pdf", file, deps())).run!.done;
    const stored = rows("SELECT type, content FROM chat_messages WHERE is_user = 1");
    expect(stored).toEqual([{ type: "text_file", content: JSON.stringify({ text: "Summarize this pdf", files: [{ filepath: file.path, filename: "report.pdf", fileType: "pdf" }] }) }]);
    const first = server.requests().filter((r) => r.normalized?.system?.includes("analyzing uploaded files")).at(-1)!;
    expect(first.normalized!.messages.at(-1)!.files).toEqual([expect.objectContaining({ mediaType: "application/pdf" })]);

    server.clearRequests();
    await (await sendMessage("and then?", null, deps())).run!.done;
    const later = browsing()[0].normalized!.messages.map((m) => m.text);
    expect(later.join("\n")).not.toContain("Summarize this pdf");
    expect(later.join("\n")).toContain("and then?");
  });
});
