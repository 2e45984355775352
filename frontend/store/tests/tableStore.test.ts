// The table catalogue through useDBStore/useDataStore against a real SQLite
// file built by the app's migration scripts: chat snapshots, the unified-table
// join, getLogicalTableId and query records.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDBStore, setDatabaseOpener } from "../useDBStore";
import { useDataStore } from "../useDataStore";
import { rowToSnapshot } from "../conversions";
import type { TableSnapshot } from "../types";
import { createTestDatabase, migrationScripts, type SqliteTestDatabase } from "./sqliteTestDatabase";
import type { SQLInputValue } from "node:sqlite";

let fixture: ReturnType<typeof createTestDatabase>;
let db: SqliteTestDatabase;
let errors: ReturnType<typeof vi.spyOn>;
let logs: ReturnType<typeof vi.spyOn>;
let chatId: string;

const TABLE_ID = /^table-\d+-[0-9a-z]{1,9}$/;
const repos = () => useDBStore.getState();
const data = () => useDataStore.getState();
const rows = (sql: string, ...values: unknown[]) => db.raw.prepare(sql).all(...(values as SQLInputValue[])) as Record<string, unknown>[];

beforeEach(async () => {
  fixture = createTestDatabase();
  db = fixture.db;
  setDatabaseOpener(async () => db);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  logs = vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  useDataStore.setState({ chats: [], unifiedTables: [], error: null, isLoadingUnifiedTables: false });
  await data().initDb();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1000);
  chatId = (await data().createChat("Chat"))!;
});

afterEach(async () => {
  await useDBStore.getState().close();
  vi.restoreAllMocks();
  vi.useRealTimers();
  fixture.remove();
});

const snapshot = (id: string, extra: Partial<TableSnapshot> = {}): TableSnapshot => ({
  id,
  name: "Top stories",
  columns: ["rank", "title"],
  rows: [
    [1, "First"],
    [2, "Second"],
  ],
  createdAt: 0,
  htmlContent: "<table>…</table>",
  ...extra,
});

async function importFile(name: string, path: string, at: number) {
  vi.setSystemTime(at);
  const id = await repos().logicalTables.create(name, "local_csv", { columnNames: ["a", "b"], numRows: 3 });
  await repos().tableFiles.create(id, path, 1234, 1700000000000);
  return id;
}

it("the test database is the app schema at its latest version", () => {
  expect(migrationScripts().map((m) => `${m.version} ${m.description}`)).toEqual([
    "1 create_databases_and_tables_schema",
    "2 create_chats_and_tables_schema",
    "3 create_notes_and_transcriptions_schema",
    "4 add_output_path_to_transactions",
    "5 add_execution_time_to_transactions",
    "6 drop_notes_and_transcriptions_tables",
  ]);
  expect(rows("SELECT name FROM sqlite_master WHERE name IN ('notes', 'transcriptions')")).toEqual([]);
});

describe("chat table snapshots", () => {
  it("saves a snapshot as a catalogue entry plus its rows, and bumps the chat", async () => {
    vi.setSystemTime(7000);
    await data().saveTableData(chatId, snapshot("table-1-abc"));
    const [entry] = rows("SELECT * FROM logical_tables");
    expect(entry).toMatchObject({ name: "Top stories", table_type: "table_data", database_id: null, column_names: '["rank","title"]', num_rows: 2, created_at: 7000, updated_at: 7000 });
    expect(entry.id).toMatch(TABLE_ID);
    expect(rows("SELECT * FROM tables_data")).toEqual([
      { id: "table-1-abc", table_id: entry.id, chat_id: chatId, name: "Top stories", columns_json: '["rank","title"]', rows_json: '[[1,"First"],[2,"Second"]]', created_at: 7000 },
    ]);
    expect(rows("SELECT updated_at FROM chats")).toEqual([{ updated_at: 7000 }]);
    expect(JSON.stringify(rows("SELECT * FROM tables_data"))).not.toContain("<table>");

    const loaded = (await data().loadChat(chatId))!;
    expect(loaded.tables.map(rowToSnapshot)).toEqual([
      { id: "table-1-abc", name: "Top stories", columns: ["rank", "title"], rows: [[1, "First"], [2, "Second"]], createdAt: 7000 },
    ]);
    expect(await repos().tablesData.findByTableId(entry.id as string)).toEqual({ columns: ["rank", "title"], rows: [[1, "First"], [2, "Second"]] });
  });

  it("stores a snapshot without rows with rows_json [] and num_rows NULL", async () => {
    await data().saveTableData(chatId, snapshot("table-2-abc", { rows: [] }));
    expect(rows("SELECT lt.num_rows, td.rows_json FROM logical_tables lt JOIN tables_data td ON td.table_id = lt.id")).toEqual([
      { num_rows: null, rows_json: "[]" },
    ]);
  });

  it("orders a chat's snapshots by creation and reads an unparseable column as empty", async () => {
    vi.setSystemTime(9000);
    await data().saveTableData(chatId, snapshot("table-late"));
    vi.setSystemTime(8000);
    await data().saveTableData(chatId, snapshot("table-early"));
    db.raw.prepare("UPDATE tables_data SET rows_json = 'not json' WHERE id = 'table-late'").run();
    const snapshots = (await repos().tablesData.findByChatId(chatId)).map(rowToSnapshot);
    expect(snapshots.map((s) => [s.id, s.rows.length])).toEqual([["table-early", 2], ["table-late", 0]]);
    expect(errors).toHaveBeenCalledWith("Failed to parse rows of table table-late:", "not json");
  });

  it("keeps the catalogue entries of a deleted chat without their snapshots", async () => {
    await data().saveTableData(chatId, snapshot("table-1-abc"));
    await data().deleteChat(chatId);
    expect(rows("SELECT table_type FROM logical_tables")).toEqual([{ table_type: "table_data" }]);
    expect(rows("SELECT count(*) AS n FROM tables_data")).toEqual([{ n: 0 }]);
  });
});

describe("catalogue", () => {
  it("lists unified tables newest update first, with the file columns of file tables", async () => {
    const file = await importFile("sales.csv", "/data/sales.csv", 2000);
    vi.setSystemTime(3000);
    await data().saveTableData(chatId, snapshot("table-snap"));
    await data().loadUnifiedTables();

    const tables = data().unifiedTables;
    expect(tables.map((t) => t.table_type)).toEqual(["table_data", "local_csv"]);
    expect(tables[0]).toMatchObject({ filepath: null, filesize: null, modified_at: null, updated_at: 3000 });
    expect(tables[1]).toEqual({
      id: file, name: "sales.csv", table_type: "local_csv", database_id: null, column_names: '["a","b"]', num_rows: 3,
      created_at: 2000, updated_at: 2000, filepath: "/data/sales.csv", filesize: 1234, modified_at: 1700000000000,
    });
    expect(logs).toHaveBeenCalledWith("Unified tables:", tables);
    expect(data().isLoadingUnifiedTables).toBe(false);

    expect(await data().loadTableById(file)).toEqual(tables[1]);
    expect(await data().loadTableById("table-none")).toBeNull();
    expect(await repos().tableFiles.findByTableId(file)).toMatchObject({ table_id: file, filepath: "/data/sales.csv", filesize: 1234 });
    expect(await repos().tablesData.findByTableId(file)).toBeNull();
  });

  it("stores unknown metadata as NULL and refuses a second file for one table", async () => {
    const id = await repos().logicalTables.create("book.xlsx", "local_excel", { columnNames: [], numRows: 0 });
    const fileId = await repos().tableFiles.create(id, "/data/book.xlsx", 0);
    expect(fileId).toMatch(/^[0-9a-f-]{36}$/);
    expect(rows("SELECT column_names, num_rows FROM logical_tables")).toEqual([{ column_names: null, num_rows: null }]);
    expect(rows("SELECT filesize, modified_at FROM table_files")).toEqual([{ filesize: 0, modified_at: null }]);
    await expect(repos().tableFiles.create(id, "/data/other.xlsx", 1)).rejects.toThrow("UNIQUE constraint failed: table_files.table_id");
  });

  it("points an entry at its converted copy, keeping its id, name, counts and query records", async () => {
    const id = await importFile("big.json", "/in/big.json", 2000);
    await data().saveTransaction(chatId, id, "big.json", "SELECT 1", ["a"], [["1"]], 1);
    await repos().logicalTables.changeFile(id, "local_jsonl", "/data/converted/big_1.jsonl", 3000);
    expect(await repos().logicalTables.findById(id)).toMatchObject({
      id,
      name: "big.json",
      table_type: "local_jsonl",
      num_rows: 3,
      updated_at: 3000,
      filepath: "/data/converted/big_1.jsonl",
      filesize: 1234,
    });
    expect(rows("SELECT count(*) AS n FROM transactions")).toEqual([{ n: 1 }]);
  });

  it("deleting an entry removes its file record, snapshots and query records and reloads the list", async () => {
    const file = await importFile("sales.csv", "/data/sales.csv", 2000);
    await data().saveTransaction(chatId, file, "sales.csv", "SELECT * FROM data", ["a"], [["1"]], 1);
    await data().loadUnifiedTables();
    await data().deleteUnifiedTable(file);
    expect(data().unifiedTables).toEqual([]);
    expect(rows("SELECT (SELECT count(*) FROM table_files) AS f, (SELECT count(*) FROM transactions) AS q")).toEqual([{ f: 0, q: 0 }]);
  });
});

describe("query records", () => {
  it("resolves a snapshot id to its catalogue entry; a catalogue id stays itself", async () => {
    await data().saveTableData(chatId, snapshot("table-snap"));
    const catalogueId = rows("SELECT id FROM logical_tables")[0].id as string;
    const file = await importFile("sales.csv", "/data/sales.csv", 2000);
    expect(await repos().tablesData.getLogicalTableId("table-snap")).toBe(catalogueId);
    expect(await repos().tablesData.getLogicalTableId(file)).toBe(file);
    expect(await repos().tablesData.getLogicalTableId("unknown")).toBe("unknown");

    vi.setSystemTime(12345);
    const id = await data().saveTransaction(chatId, "table-snap", "Top stories", "SELECT title FROM data", ["title", "note"], [["First", ""], ["Second", ""]], 2, "/q/result.csv", 12.5);
    expect(id).toBe(`transaction_${catalogueId}_12345`);
    expect(logs).toHaveBeenCalledWith("Saved transaction for table table-snap");
    expect(rows("SELECT * FROM transactions")).toEqual([
      {
        id, table_id: catalogueId, chat_id: chatId, table_name: "Top stories", sql_query: "SELECT title FROM data",
        result_columns_json: '["title","note"]', result_rows_json: '[["First",""],["Second",""]]', row_count: 2,
        created_at: 12345, output_path: "/q/result.csv", execution_time: 12.5,
      },
    ]);
  });

  it("stores a missing output path and a zero time as NULL", async () => {
    const file = await importFile("sales.csv", "/data/sales.csv", 2000);
    await data().saveTransaction(chatId, file, "sales.csv", "SELECT 1", ["1"], [[1]], 1, null, 0);
    await data().saveTransaction(chatId, file, "sales.csv", "SELECT 2", ["2"], [[2]], 1, "", undefined);
    expect(rows("SELECT output_path, execution_time FROM transactions")).toEqual([
      { output_path: null, execution_time: null },
      { output_path: null, execution_time: null },
    ]);
  });

  it("only logs a record whose chat no longer exists", async () => {
    const file = await importFile("sales.csv", "/data/sales.csv", 2000);
    expect(await data().saveTransaction("gone", file, "sales.csv", "SELECT 1", [], [], 0)).toBeNull();
    expect(errors).toHaveBeenCalledWith("Failed to save transaction:", expect.objectContaining({ message: expect.stringContaining("FOREIGN KEY") }));
    expect(rows("SELECT count(*) AS n FROM transactions")).toEqual([{ n: 0 }]);
  });
});

describe("verification reports", () => {
  it("marks a report with any problem as having issues", async () => {
    await data().saveTableData(chatId, snapshot("table-snap"));
    const tableId = await repos().tablesData.getLogicalTableId("table-snap");
    const base = { tableId, chatId, tableName: "Top stories", tableNameCorrect: true, missingColumns: [], extraColumns: [], renamedColumns: [], rowDiscrepancies: [], summary: "Looks right." };
    vi.setSystemTime(100);
    await repos().verificationResults.create(base);
    vi.setSystemTime(200);
    await repos().verificationResults.create({ ...base, renamedColumns: [{ extracted: "ttl", shouldBe: "title" }] });
    vi.setSystemTime(300);
    await repos().verificationResults.create({ ...base, tableNameCorrect: false, tableNameSuggestion: "Headlines" });
    expect(rows("SELECT id, has_issues, table_name_correct, table_name_suggestion, renamed_columns_json FROM verification_results ORDER BY created_at")).toEqual([
      { id: `verification_${tableId}_100`, has_issues: 0, table_name_correct: 1, table_name_suggestion: null, renamed_columns_json: "[]" },
      { id: `verification_${tableId}_200`, has_issues: 1, table_name_correct: 1, table_name_suggestion: null, renamed_columns_json: '[{"extracted":"ttl","shouldBe":"title"}]' },
      { id: `verification_${tableId}_300`, has_issues: 1, table_name_correct: 0, table_name_suggestion: "Headlines", renamed_columns_json: "[]" },
    ]);
  });
});
