// @vitest-environment jsdom
import { rememberSheet } from "../excel/sheets";
import { describe, expect, it } from "vitest";
import type { UnifiedTable } from "../../store/types";
import { defaultSavePath, fixRequest, formatExecutionTime, openFullResult, parseResultCsv, resultFileCsv, resultsTitle, runQuery, type RunQueryDeps } from "./sqlRun";

const table = (over: Partial<UnifiedTable>): UnifiedTable => ({
  id: "table-1",
  name: "t",
  table_type: "local_csv",
  database_id: null,
  column_names: null,
  num_rows: null,
  created_at: 0,
  updated_at: 0,
  filepath: "/data/t.csv",
  filesize: 1,
  modified_at: null,
  ...over,
});

function deps(entry: UnifiedTable | null, snapshot: { columns: string[]; rows: unknown[][] } | null = null) {
  const sent: { csvData: string | null; inputPath: string | null; sql: string }[] = [];
  const remote: { table: string; sql: string; queryId?: string }[] = [];
  const d: RunQueryDeps = {
    countRows: async () => {
      throw new Error("no full-result file was written");
    },
    isDatabaseReady: () => true,
    findTable: async () => entry,
    findSnapshot: async () => snapshot,
    executeSql: async (args) => {
      sent.push(args);
      return { csvData: "n,id,big,at\n1,00123,9007199254740993,2024-01-02T03:04:05\n\n2,,x,\n", outputPath: null, executionTime: 3.5 };
    },
    executeRemoteSql: async (t, sql, queryId) => {
      remote.push({ table: t.name, sql, queryId });
      return { csvData: "grp,n\n0,58823\n", outputPath: null, executionTime: 7 };
    },
  };
  return { d, sent, remote };
}

describe("running a query", () => {
  it.each(["local_csv", "local_excel", "local_parquet", "local_json", "local_jsonl"])("reads a %s table from its file", async (kind) => {
    const { d, sent } = deps(table({ table_type: kind, filepath: `/data/t.${kind}` }));
    await runQuery(d, "table-1", "SELECT * FROM data");
    expect(sent).toEqual([{ csvData: null, inputPath: `/data/t.${kind}`, sql: "SELECT * FROM data" }]);
  });

  it("runs a remote_database table's query on its server, not in the table engine", async () => {
    const { d, sent, remote } = deps(table({ table_type: "remote_database", name: "public.big", database_id: "db-1", filepath: null }));
    const result = await runQuery(d, "table-1", "SELECT grp, count(*) AS n FROM data GROUP BY grp", { queryId: "q-1" });
    expect(sent).toEqual([]);
    // Under the id the dialog's Stop cancels it by.
    expect(remote).toEqual([{ table: "public.big", sql: "SELECT grp, count(*) AS n FROM data GROUP BY grp", queryId: "q-1" }]);
    expect(result).toMatchObject({ columns: ["grp", "n"], rows: [["0", "58823"]], totalRows: 1, executionTime: 7 });
  });

  it("sends a snapshot as CSV text with CRLF line ends, quoting only where needed", async () => {
    const { d, sent } = deps(table({ table_type: "table_data", filepath: null }), { columns: ["a", "b, c"], rows: [[1, 'x "y"'], [null, "z"]] });
    await runQuery(d, "table-1", "SELECT 1");
    expect(sent[0]).toEqual({ csvData: 'a,"b, c"\r\n1,"x ""y"""\r\n,z', inputPath: null, sql: "SELECT 1" });
  });

  it("keeps the host's cell text and skips empty lines", async () => {
    const { d } = deps(table({}));
    const result = await runQuery(d, "table-1", "SELECT 1");
    expect(result.columns).toEqual(["n", "id", "big", "at"]);
    expect(result.rows).toEqual([
      ["1", "00123", "9007199254740993", "2024-01-02T03:04:05"],
      ["2", "", "x", ""],
    ]);
    expect(resultFileCsv(result)).toBe('"n","id","big","at"\n"1","00123","9007199254740993","2024-01-02T03:04:05"\n"2","","x",""');
  });

  it.each([
    ["counted in the full-result file", async () => 229, 229],
    ["the file cannot be read: the rows at hand", async () => Promise.reject(new Error("gone")), 2],
  ])("gives the total of a result written to a file: %s", async (_, countRows, total) => {
    const { d } = deps(table({}));
    const counted: string[] = [];
    const executeSql = async () => ({ csvData: "n\n1\n2\n", outputPath: "/q/query_result_1.csv", executionTime: 1 });
    const result = await runQuery({ ...d, executeSql, countRows: (p) => (counted.push(p), countRows()) }, "table-1", "SELECT 1");
    expect({ rows: result.rows.length, total: result.totalRows, counted }).toEqual({ rows: 2, total, counted: ["/q/query_result_1.csv"] });
  });

  it("counts nothing when the whole result came back", async () => {
    const { d } = deps(table({}));
    expect((await runQuery(d, "table-1", "SELECT 1")).totalRows).toBe(2);
  });

  it("reads a workbook entry's own sheet, and the first sheet without naming it", async () => {
    rememberSheet("table-2", "Zweite");
    const second = deps(table({ id: "table-2", table_type: "local_excel", filepath: "/data/b.xlsx" }));
    await runQuery(second.d, "table-2", "SELECT 1");
    expect(second.sent).toEqual([{ csvData: null, inputPath: "/data/b.xlsx", sql: "SELECT 1", sheet: "Zweite" }]);
    const first = deps(table({ id: "table-3", table_type: "local_excel", filepath: "/data/b.xlsx" }));
    await runQuery(first.d, "table-3", "SELECT 1");
    expect(first.sent).toEqual([{ csvData: null, inputPath: "/data/b.xlsx", sql: "SELECT 1" }]);
  });

  it.each([
    ["no database", { isDatabaseReady: () => false }, "Database not initialized"],
    ["no entry", { findTable: async () => null }, "Table not found"],
    ["a file table without its file record", { findTable: async () => table({ filepath: null }) }, "File path not found for file-based table"],
    ["a snapshot entry whose snapshot is gone", { findTable: async () => table({ table_type: "table_data" }) }, "Table data not found"],
  ])("fails for %s", async (_, override, message) => {
    const { d, sent } = deps(table({}));
    await expect(runQuery({ ...d, ...override } as RunQueryDeps, "table-1", "SELECT 1")).rejects.toThrow(message);
    expect(sent).toEqual([]);
  });

  it.each([
    ["a count", "count_star()\n229\n", ["count_star()"], [["229"]]],
    ["a text column whose values hold other separators", "note\na;b\tc|d\ne;f\n", ["note"], [["a;b\tc|d"], ["e;f"]]],
    ["a quoted value with a comma", 'name\n"Smith, J"\n', ["name"], [["Smith, J"]]],
    ["CRLF line ends", "n\r\n1\r\n2\r\n", ["n"], [["1"], ["2"]]],
    ["no rows", "name\n", ["name"], []],
  ])("reads a one-column result: %s", (_, text, columns, rows) => {
    expect(parseResultCsv(text)).toEqual({ columns, rows });
  });

  it("reports a malformed answer as a CSV parsing error", () => {
    expect(() => parseResultCsv('a,b\n"unterminated')).toThrow(/^CSV parsing error: /);
  });
});

describe("dialog texts", () => {
  it.each([
    [12.344, "12.34ms"],
    [999.994, "999.99ms"],
    [1000, "1.00s"],
    [61234, "61.23s"],
  ])("time %s reads %s", (ms, text) => expect(formatExecutionTime(ms)).toBe(text));

  it.each([
    [1, false, "Results (1 row)"],
    [0, false, "Results (0 rows)"],
    [3, false, "Results (3 rows)"],
    [229, true, "Results (229 rows - showing first 100)"],
    [1234567, true, "Results (1,234,567 rows - showing first 100)"],
  ])("titles %i rows (output file: %s) %j", (total, file, title) => expect(resultsTitle(total, file)).toBe(title));

  it("names the saved file", () => {
    expect(defaultSavePath("/home/u/Downloads", "Sales 2024 (Q1).csv")).toBe("/home/u/Downloads/sales_2024__q1__csv_query_results.csv");
    expect(defaultSavePath("/home/u/Downloads", "Query Results - 12/15/2026, 3:04:05 PM")).toBe(
      "/home/u/Downloads/query_results___12_15_2026__3_04_05_pm_query_results.csv",
    );
  });

  it("builds the fix request with and without the user's words", () => {
    expect(fixRequest("top 5 by price", "Binder Error: x")).toBe("top 5 by price\nPrevious query failed with error: Binder Error: x\nPlease fix this query.");
    expect(fixRequest("  ", "Binder Error: x")).toBe("Fix this SQL query error: Binder Error: x");
  });
});

describe("opening the full result", () => {
  it("catalogues the result file as a CSV table with its columns, rows and size", async () => {
    const created: unknown[] = [];
    const result = await openFullResult(
      {
        isDatabaseReady: () => true,
        getFileMetadata: async () => ({ filesize: 4096, column_names: ["a"], num_rows: 500 }),
        createEntry: async (...args) => {
          created.push(args);
          return "table-9";
        },
        createFile: async (...args) => void created.push(args),
        now: () => new Date(2026, 0, 2, 3, 4, 5),
      },
      "/data/query_results/query_result_1.csv",
    );
    expect(result).toEqual({ id: "table-9", rows: 500 });
    expect(created).toEqual([
      [`Query Results - ${new Date(2026, 0, 2, 3, 4, 5).toLocaleString()}`, "local_csv", { columnNames: ["a"], numRows: 500 }],
      ["table-9", "/data/query_results/query_result_1.csv", 4096, null],
    ]);
  });
});
