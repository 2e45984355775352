// Running a query over one catalogue table, and what the dialog says about
// the result. Result cells keep the host's text exactly ("00123", integers
// past 2^53, timestamps), so a saved file or a query record has them unchanged;
// the grid only aligns them by their look.
import Papa from "papaparse";
import type { SqlExecutionResult } from "../../host/tables";
import type { TableType, UnifiedTable } from "../../store/types";
import { sheetArgument } from "../excel/sheets";
import { csvFileName, toCsv } from "../workspace/csvText";

export interface QueryResult {
  columns: string[];
  /** The rows the host sent back: all of them, or the first 100 when it wrote the full result to `outputPath`. */
  rows: string[][];
  /** How many rows the query returned in all. */
  totalRows: number;
  outputPath: string | null;
  executionTime: number;
}

/** Kinds the host reads from their own file; everything else is a snapshot held in the database. */
const FILE_KINDS: readonly (TableType | string)[] = ["local_csv", "local_excel", "local_parquet", "local_json", "local_jsonl"];

export interface RunQueryDeps {
  isDatabaseReady(): boolean;
  findTable(id: string): Promise<UnifiedTable | null>;
  findSnapshot(id: string): Promise<{ columns: string[]; rows: unknown[][] } | null>;
  executeSql(args: { csvData: string | null; inputPath: string | null; sql: string; sheet?: string }): Promise<SqlExecutionResult>;
  /** Runs the query on the server that holds a "remote_database" table. */
  executeRemoteSql(table: UnifiedTable, sql: string, queryId?: string): Promise<SqlExecutionResult>;
  /** The row count of the host's full-result file. */
  countRows(path: string): Promise<number>;
}

/** `queryId` names a query on a database server, so that it can be cancelled there. */
export async function runQuery(deps: RunQueryDeps, tableId: string, sql: string, options: { queryId?: string } = {}): Promise<QueryResult> {
  if (!deps.isDatabaseReady()) throw new Error("Database not initialized");
  const table = await deps.findTable(tableId);
  if (!table) throw new Error("Table not found");
  if (table.table_type === "remote_database") return resultOf(deps, await deps.executeRemoteSql(table, sql, options.queryId));
  let source: { csvData: string | null; inputPath: string | null; sheet?: string };
  if (FILE_KINDS.includes(table.table_type)) {
    if (!table.filepath) throw new Error("File path not found for file-based table");
    source = { csvData: null, inputPath: table.filepath, ...sheetArgument(table) };
  } else {
    const snapshot = await deps.findSnapshot(tableId);
    if (!snapshot) throw new Error("Table data not found");
    source = { csvData: toCsv(snapshot.columns, snapshot.rows as never, { lineEnd: "\r\n" }), inputPath: null };
  }
  return resultOf(deps, await deps.executeSql({ ...source, sql }));
}

async function resultOf(deps: RunQueryDeps, answer: SqlExecutionResult): Promise<QueryResult> {
  const parsed = parseResultCsv(answer.csvData);
  const outputPath = answer.outputPath ?? null;
  return { ...parsed, totalRows: outputPath ? await totalOf(deps, outputPath, parsed.rows.length) : parsed.rows.length, outputPath, executionTime: answer.executionTime };
}

/** The full result's row count; should the file not say, the rows at hand are all that is known. */
async function totalOf(deps: RunQueryDeps, outputPath: string, atHand: number): Promise<number> {
  try {
    return Math.max(atHand, await deps.countRows(outputPath));
  } catch (error) {
    console.error("Could not count the full result:", error);
    return atHand;
  }
}

/**
 * The header row gives the columns; every other row its cells as text, "" where missing.
 * The host writes commas, so the separator is named: guessing it fails on any
 * one-column result, which has no separator to find.
 */
export function parseResultCsv(text: string): { columns: string[]; rows: string[][] } {
  const parsed = Papa.parse<string[]>(text, { header: false, delimiter: ",", quoteChar: '"', skipEmptyLines: true, dynamicTyping: false });
  const fatal = parsed.errors.find((e) => e.type !== "FieldMismatch");
  if (fatal) throw new Error(`CSV parsing error: ${fatal.message}`);
  const [header = [], ...body] = parsed.data;
  const rows = body.map((row) => header.map((_, i) => row[i] ?? ""));
  return { columns: header, rows };
}

/** "12.34ms" under a second, else "1.23s". */
export function formatExecutionTime(ms: number): string {
  return ms < 1000 ? `${ms.toFixed(2)}ms` : `${(ms / 1000).toFixed(2)}s`;
}

/** "Results (1 row)", "Results (1,234 rows - showing first 100)": the total, with the note when only part is shown. */
export function resultsTitle(totalRows: number, hasOutputFile: boolean): string {
  const rows = `${totalRows.toLocaleString("en-US")} ${totalRows === 1 ? "row" : "rows"}`;
  return `Results (${rows}${hasOutputFile ? " - showing first 100" : ""})`;
}

/** "<downloads>/<table name>_query_results.csv", named by the same safe rule as every other saved table. */
export function defaultSavePath(downloads: string, tableName: string): string {
  return `${downloads}/${csvFileName(`${tableName}_query_results`)}`;
}

export function fixRequest(context: string, error: string): string {
  return context.trim()
    ? `${context}\nPrevious query failed with error: ${error}\nPlease fix this query.`
    : `Fix this SQL query error: ${error}`;
}

export function resultFileCsv(result: Pick<QueryResult, "columns" | "rows">): string {
  return toCsv(result.columns, result.rows, { quoteAll: true });
}

export interface OpenResultDeps {
  isDatabaseReady(): boolean;
  getFileMetadata(path: string): Promise<{ filesize: number; column_names: string[]; num_rows: number }>;
  createEntry(name: string, kind: "local_csv", options: { columnNames?: string[]; numRows?: number }): Promise<string>;
  createFile(tableId: string, filepath: string, filesize: number, modifiedAt: null): Promise<unknown>;
  now?: () => Date;
}

/** Catalogues the host's full-result file as a new CSV table; answers its id and row count. */
export async function openFullResult(deps: OpenResultDeps, outputPath: string): Promise<{ id: string; rows: number }> {
  if (!deps.isDatabaseReady()) throw new Error("Database not initialized");
  const metadata = await deps.getFileMetadata(outputPath);
  const name = `Query Results - ${(deps.now?.() ?? new Date()).toLocaleString()}`;
  const id = await deps.createEntry(name, "local_csv", {
    columnNames: metadata.column_names.length > 0 ? metadata.column_names : undefined,
    numRows: metadata.num_rows > 0 ? metadata.num_rows : undefined,
  });
  await deps.createFile(id, outputPath, metadata.filesize, null);
  return { id, rows: metadata.num_rows };
}
