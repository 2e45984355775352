// The repositories against the host's own SQL facility (the real C++ code,
// not better-sqlite3): parameter binding, row shapes, cascades and the
// delete-then-reload cycle of sign-out, end to end.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useDBStore, setDatabaseOpener } from "../useDBStore";
import { useDataStore } from "../useDataStore";
import { rowsToMessages, rowToSnapshot } from "../conversions";
import { findDriver, HostDriver } from "./hostFacilityDriver";

const driverPath = findDriver();
if (!driverPath) console.warn("host SQL facility driver not built (cmake --build <build> --target sql_facility_driver); skipping");

describe.skipIf(!driverPath)("repositories over the host's SQL facility", () => {
  let host: HostDriver;
  const data = () => useDataStore.getState();

  beforeAll(async () => {
    host = new HostDriver(driverPath!);
    setDatabaseOpener((url) => host.load(url));
  });
  afterAll(async () => {
    await useDBStore.getState().close();
    await host.stop();
  });
  beforeEach(() => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });

  it("saves and loads a chat with steps, a snapshot and a query record", async () => {
    await data().initDb();
    expect(useDBStore.getState().isInitialized).toBe(true);
    const chatId = (await data().createChat("Stories", "📰"))!;
    await data().saveMessage(chatId, { id: "msg-2-b", type: "text", content: "top stories?", isUser: true, timestamp: "09:41" });
    await new Promise((r) => setTimeout(r, 2));
    await data().saveMessage(
      chatId,
      { id: "msg-1-a", type: "reasoning", content: "Here they are.", isUser: false, timestamp: "09:42", reasoningProgress: 100, provider: "gemini", modelName: "gemini-2.5-flash" },
      ["step 0", "step 1", "step 2"],
    );
    await data().saveTableData(chatId, { id: "table-1-snap", name: "Stories", columns: ["rank", "title"], rows: [[1, "A"], [2, ""]], createdAt: 0 });
    const queryId = await data().saveTransaction(chatId, "table-1-snap", "Stories", "SELECT * FROM data", ["rank"], [[1], [""]], 2, undefined, 3.25);
    expect(queryId).toMatch(/^transaction_table-\d+-[0-9a-z]+_\d+$/);
    expect(data().error).toBeNull();

    const loaded = (await data().loadChat(chatId))!;
    expect(loaded).toMatchObject({ id: chatId, title: "Stories", emoji: "📰" });
    expect(rowsToMessages(loaded.messages, loaded.reasoningSteps)).toEqual([
      { type: "text", content: "top stories?", isUser: true, timestamp: "09:41" },
      { type: "reasoning", content: "Here they are.", isUser: false, timestamp: "09:42", reasoningProgress: 100, provider: "gemini", model_name: "gemini-2.5-flash", reasoningSteps: ["step 0", "step 1", "step 2"] },
    ]);
    expect(loaded.tables.map(rowToSnapshot)).toEqual([
      { id: "table-1-snap", name: "Stories", columns: ["rank", "title"], rows: [[1, "A"], [2, ""]], createdAt: loaded.tables[0].created_at },
    ]);

    await data().loadUnifiedTables();
    expect(data().unifiedTables).toHaveLength(1);
    expect(data().unifiedTables[0]).toMatchObject({ name: "Stories", table_type: "table_data", num_rows: 2, filepath: null });
    const stored = await useDBStore.getState().db!.select("SELECT row_count, output_path, execution_time, result_rows_json FROM transactions");
    expect(stored).toEqual([{ row_count: 2, output_path: null, execution_time: 3.25, result_rows_json: '[[1],[""]]' }]);

    await data().saveMessage(chatId, { id: "msg-x", type: "text", content: "x", isUser: false, provider: "ollama" as never });
    expect(data().error).toContain("CHECK constraint failed");

    await data().deleteChat(chatId);
    const left = await useDBStore.getState().db!.select(
      "SELECT (SELECT count(*) FROM chat_messages) AS m, (SELECT count(*) FROM reasoning_steps) AS s, (SELECT count(*) FROM tables_data) AS t, (SELECT count(*) FROM transactions) AS q, (SELECT count(*) FROM logical_tables) AS lt",
    );
    expect(left).toEqual([{ m: 0, s: 0, t: 0, q: 0, lt: 1 }]);
  });

  it("comes back empty with the full schema after close, delete_database and a new load", async () => {
    await data().initDb();
    await data().createChat("Before");
    const path = await host.invoke<string>("get_database_path");
    expect(path).toBe(`${host.root}/config/app.gridwren.desktop/gridwren_local.db`);
    await useDBStore.getState().close();
    await expect(useDBStore.getState().chats.findAll()).rejects.toThrow("Database not initialized");
    expect(await host.invoke("delete_database")).toBeNull();
    expect(await host.invoke("delete_database")).toBeNull();

    await data().initDb();
    await data().loadChats();
    expect(data().chats).toEqual([]);
    const versions = await useDBStore.getState().db!.select<{ version: number }>("SELECT version FROM _gw_migrations ORDER BY version");
    expect(versions.map((v) => v.version)).toEqual([1, 2, 3, 4, 5, 6]);
  });
});
