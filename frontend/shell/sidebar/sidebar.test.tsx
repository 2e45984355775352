// @vitest-environment jsdom
// The sidebar's lists, read from a real SQLite file built by the app's
// migrations, and what its entries, confirmations and shortcuts do.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { useChatStore, defaultChatFields } from "../../store/useChatStore";
import { useCurrentTableStore } from "../../store/useCurrentTableStore";
import { useDataStore } from "../../store/useDataStore";
import { useDBStore, setDatabaseOpener } from "../../store/useDBStore";
import { useSidebarStore } from "../../store/useSidebarStore";
import { createTestDatabase } from "../../store/tests/sqliteTestDatabase";
import { renderApp } from "../../testing/renderApp";
import { installMatchMedia } from "../../testing/setup";

let fixture: ReturnType<typeof createTestDatabase>;
const sql = (query: string, ...values: (string | number | null)[]) => fixture.db.raw.prepare(query).run(...values);
const count = (query: string, ...values: string[]) => (fixture.db.raw.prepare(query).get(...values) as { n: number }).n;

function addChat(id: string, title: string, updatedAt: number, emoji: string | null = null) {
  sql("INSERT INTO chats (id, title, emoji, created_at, updated_at) VALUES (?, ?, ?, ?, ?)", id, title, emoji, 1, updatedAt);
}
function addTable(id: string, name: string, createdAt: number, columns: string | null, rows: number | null) {
  sql(
    "INSERT INTO logical_tables (id, name, table_type, column_names, num_rows, created_at, updated_at) VALUES (?, ?, 'local_csv', ?, ?, ?, ?)",
    id,
    name,
    columns,
    rows,
    createdAt,
    // updated later than created in the opposite order, so the list must sort by creation
    10_000 - createdAt,
  );
}

const listEntries = (name: string) =>
  within(screen.getByRole("list", { name }))
    .getAllByRole("listitem")
    .map((item) => item.querySelector("button")!.textContent);

beforeEach(() => {
  fixture = createTestDatabase();
  setDatabaseOpener(async () => fixture.db);
  for (const level of ["log", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  useDataStore.setState({ chats: [], unifiedTables: [], error: null, isChatLoading: false, isLoadingUnifiedTables: false });
  useChatStore.setState(defaultChatFields());
  useCurrentTableStore.getState().reset();
  useSidebarStore.setState({ collapsed: false, listsLoaded: false });
});

afterEach(async () => {
  await useDBStore.getState().close();
  vi.restoreAllMocks();
  fixture.remove();
});

describe("chat list", () => {
  it("shows loading first, then the chats newest first with their emoji", async () => {
    addChat("c-old", "Old chat", 100);
    addChat("c-new", "Newest chat", 300, "📰");
    addChat("c-mid", "Middle chat", 200);
    renderApp("/chats");
    expect(screen.getByText("Loading chats...")).toBeTruthy();
    await waitFor(() => expect(listEntries("Chats")).toEqual(["📰Newest chat", "Middle chat", "Old chat"]));
  });

  it("shows the empty panel when there are none, whose button starts a chat", async () => {
    useChatStore.getState().loadChat({ id: "gone", title: "Gone", emoji: null, messages: [], tables: [] });
    const app = renderApp("/chats");
    await screen.findByText("No chats yet");
    expect(screen.getByText("Start a new conversation to begin chatting with AI assistants.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Start New Chat" }));
    expect(app.path()).toBe("/chats");
    expect(useChatStore.getState()).toMatchObject({ currentChatId: null, chatTitle: "Untitled Chat" });
  });

  it("deletes a chat only through the confirmation, and resets it when it was open", async () => {
    addChat("c-1", "Keep me", 200);
    addChat("c-2", "Delete me", 100);
    useChatStore.getState().loadChat({ id: "c-2", title: "Delete me", emoji: null, messages: [], tables: [] });
    renderApp("/chats");
    await waitFor(() => expect(listEntries("Chats")).toHaveLength(2));

    fireEvent.click(screen.getByRole("button", { name: "Delete chat Delete me" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete Chat")).toBeTruthy();
    expect(within(dialog).getByText("Are you sure you want to delete this chat? This action cannot be undone.")).toBeTruthy();
    expect(document.activeElement?.textContent).toBe("Cancel");
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(count("SELECT count(*) AS n FROM chats")).toBe(2);

    fireEvent.click(screen.getByRole("button", { name: "Delete chat Delete me" }));
    fireEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(listEntries("Chats")).toEqual(["Keep me"]));
    expect(count("SELECT count(*) AS n FROM chats WHERE id = ?", "c-2")).toBe(0);
    expect(useChatStore.getState()).toMatchObject({ currentChatId: null, chatTitle: "Untitled Chat" });
  });
});

describe("opening a chat", () => {
  it("loads its messages and tables into the open chat and goes to the chat screen", async () => {
    await useDBStore.getState().init();
    const id = (await useDataStore.getState().createChat("Top stories", "📰"))!;
    await useDataStore.getState().saveMessage(id, { id: "msg-1-a", type: "text", content: "get titles", isUser: true, timestamp: "09:41" });
    await useDataStore
      .getState()
      .saveMessage(id, { id: "msg-2-b", type: "reasoning", content: "done", isUser: false }, ["**Calling** goto", "**Result** ok"]);
    await useDataStore.getState().saveTableData(id, { id: "table-1-x", name: "Stories", columns: ["title"], rows: [["A"]], createdAt: 1 });

    const app = renderApp("/tables");
    fireEvent.click(await screen.findByRole("button", { name: "Chats" }));
    fireEvent.click(await screen.findByRole("button", { name: "Top stories" }));
    await waitFor(() => expect(useChatStore.getState().currentChatId).toBe(id));
    const chat = useChatStore.getState();
    expect(chat).toMatchObject({ chatTitle: "Top stories", chatEmoji: "📰", verificationResults: [], transactions: [] });
    expect(chat.messages.map((m) => [m.content, m.reasoningSteps])).toEqual([
      ["get titles", undefined],
      ["done", ["**Calling** goto", "**Result** ok"]],
    ]);
    expect(chat.tables).toEqual([{ id: "table-1-x", name: "Stories", columns: ["title"], rows: [["A"]], createdAt: expect.any(Number) }]);
    expect(app.path()).toBe("/chats");
    expect(console.log).toHaveBeenCalledWith("Chat data loaded:", { messages: 2, tables: 1 });
    expect(within(screen.getByRole("list", { name: "Chats" })).getByRole("button", { current: true }).textContent).toContain("Top stories");
  });

  it("reports a chat that disappeared from the database", async () => {
    addChat("c-gone", "Vanishing", 100);
    renderApp("/chats");
    const entry = await screen.findByRole("button", { name: "Vanishing" });
    sql("DELETE FROM chats WHERE id = 'c-gone'");
    fireEvent.click(entry);
    expect(await screen.findByText("Chat not found: c-gone")).toBeTruthy();
    expect(useChatStore.getState().currentChatId).toBeNull();
  });
});

describe("table list", () => {
  it("lists tables newest created first with their size, and opens one", async () => {
    addTable("t-a", "first.csv", 100, JSON.stringify(["a", "b", "c"]), 1200);
    addTable("t-b", "second.parquet", 300, null, null);
    addTable("t-c", "third.json", 200, JSON.stringify(["x"]), 5);
    const app = renderApp("/tables");
    await waitFor(() =>
      expect(listEntries("Tables")).toEqual(["second.parquet0 rows · 0 columns", "third.json5 rows · 1 columns", "first.csv1,200 rows · 3 columns"]),
    );
    fireEvent.click(screen.getByRole("button", { name: /^third\.json/ }));
    expect(app.path()).toBe("/tables/t-c");
    expect(useCurrentTableStore.getState().currentTableId).toBe("t-c");
    expect(within(screen.getByRole("list", { name: "Tables" })).getByRole("button", { current: true }).textContent).toContain("third.json");
  });

  it("deletes the highlighted table through its confirmation and clears the highlight", async () => {
    addTable("t-a", "keep.csv", 100, null, 1);
    addTable("t-b", "drop.csv", 200, null, 1);
    renderApp("/tables/t-b");
    await waitFor(() => expect(useCurrentTableStore.getState().currentTableId).toBe("t-b"));
    fireEvent.click(await screen.findByRole("button", { name: "Delete table drop.csv" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete Table")).toBeTruthy();
    expect(within(dialog).getByText("Are you sure you want to delete this table? This action cannot be undone.")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(listEntries("Tables")).toEqual(["keep.csv1 rows · 0 columns"]));
    expect(count("SELECT count(*) AS n FROM logical_tables")).toBe(1);
    expect(useCurrentTableStore.getState().currentTableId).toBeNull();
  });

  it("shows the empty panel with its texts", async () => {
    renderApp("/tables");
    expect(screen.getByText("Loading tables...")).toBeTruthy();
    await screen.findByText("No tables yet");
    expect(screen.getByText("Tables will appear here once you chat with AI and generate data or open files.")).toBeTruthy();
    expect(screen.getByText("Drag and drop files here to open")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Open File" })).toBeTruthy();
  });
});

describe("shortcuts on the screens with the sidebar", () => {
  const press = (key: string) => {
    const event = new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true });
    act(() => {
      window.dispatchEvent(event);
    });
    return event;
  };

  it("Ctrl+B collapses and expands the panel, and is swallowed on the help screen", async () => {
    const app = renderApp("/tables");
    await screen.findByText("No tables yet");
    expect(press("b").defaultPrevented).toBe(true);
    expect(screen.queryByRole("complementary")).toBeNull();
    press("b");
    expect(screen.getByRole("complementary", { name: "Tables" })).toBeTruthy();

    press("0");
    await waitFor(() => expect(app.path()).toBe("/help"));
    press("b");
    expect(useSidebarStore.getState().collapsed).toBe(false);
    press("1");
    await waitFor(() => expect(app.path()).toBe("/tables"));
    expect(screen.getByRole("complementary", { name: "Tables" })).toBeTruthy();
  });

  it("a narrow window folds the panel away; Ctrl+B opens it over the screen, a wide window brings it back", async () => {
    const desktop = installMatchMedia(false, 1280);
    renderApp("/tables");
    await screen.findByText("No tables yet");
    act(() => desktop.setWidth(600));
    expect(screen.queryByRole("complementary")).toBeNull();
    press("b");
    const panel = screen.getByRole("complementary", { name: "Tables" });
    expect(panel.parentElement!.className).toContain("absolute");
    act(() => desktop.setWidth(1280));
    expect(screen.getByRole("complementary", { name: "Tables" }).parentElement!.className).not.toContain("absolute");
    installMatchMedia(false);
  });

  it("Ctrl+2 and Ctrl+1 switch sections; Ctrl+N creates a chat only on the chat screen", async () => {
    const app = renderApp("/tables");
    press("n");
    press("2");
    await waitFor(() => expect(app.path()).toBe("/chats"));
    // The chat screen shows a new chat, not saved yet: the list shows it too, never "No chats yet".
    await waitFor(() => expect(listEntries("Chats")).toEqual(["Untitled Chat"]));
    expect(screen.queryByText("No chats yet")).toBeNull();
    expect(screen.queryByRole("button", { name: /^Delete chat/ })).toBeNull();
    expect(count("SELECT count(*) AS n FROM chats")).toBe(0);

    press("n");
    await waitFor(() => expect(count("SELECT count(*) AS n FROM chats WHERE title = 'Untitled Chat'")).toBe(1));
    const id = (fixture.db.raw.prepare("SELECT id FROM chats").get() as { id: string }).id;
    await waitFor(() => expect(useChatStore.getState().currentChatId).toBe(id));
    await waitFor(() => expect(listEntries("Chats")).toEqual(["Untitled Chat"]));

    press("1");
    await waitFor(() => expect(app.path()).toBe("/tables"));
    press(",");
    await waitFor(() => expect(app.path()).toBe("/account"));
  });

  it("Ctrl+N reports a chat that could not be created", async () => {
    renderApp("/chats");
    await waitFor(() => expect(listEntries("Chats")).toEqual(["Untitled Chat"]));
    sql("DROP TABLE chats");
    press("n");
    expect(await screen.findByText("Failed to create new chat")).toBeTruthy();
  });
});
