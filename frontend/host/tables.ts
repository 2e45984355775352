// Typed wrappers of the host's table commands.
import { invoke } from "./bridge";
import { listen, type Unlisten } from "./events";

/** A cell as the table engine answers it. 64-bit integers may arrive as text or as exact JSON numbers. */
export type CellValue = string | number | boolean | null;

export interface FileMetadata {
  filesize: number;
  column_names: string[];
  num_rows: number;
  modified_at: number;
  /** Workbooks only: every worksheet's name, and the one described. */
  sheets?: string[];
  sheet?: string;
  /** One per column: "text", "integer", "decimal", "boolean", "date", "timestamp", "time" or "other". */
  column_types?: string[];
  /** "," "\t" ";" or "|"; "" for JSON, JSON Lines and Parquet. */
  separator?: string;
}

export interface TableData {
  columns: string[];
  data: Record<string, CellValue[]>;
  /** The rows of the view asked for (all rows when no view filters). */
  total_rows: number;
  /** The table's own row count, when the view filters. */
  unfiltered_rows?: number;
  page: number;
  page_size: number;
}

export type SortDirection = "asc" | "desc";
/** First key first. NULLs sort last in both directions. */
export interface SortKey {
  column: string;
  direction: SortDirection;
}
export type FilterOp = "contains" | "equals" | "starts_with" | "eq" | "ne" | "lt" | "le" | "gt" | "ge" | "between" | "is_empty" | "is_not_empty";
export interface ColumnFilter {
  column: string;
  op: FilterOp;
  value?: string;
  /** The upper bound of "between". */
  value2?: string;
}
/** Sort, filters and one SQL condition over the columns; pages, counts, search and profiles follow it. */
export interface TableView {
  sort?: SortKey[];
  filters?: ColumnFilter[];
  condition?: string;
}

/** A table is a file, or the stored rows of a chat table as CSV text. */
/** A file (with the sheet of a workbook; its first sheet when omitted) or a chat table's rows. */
export type TableSource = { filepath: string; csvData?: undefined; sheet?: string } | { csvData: string; filepath?: undefined; sheet?: undefined };

export type TableDataRequest = TableSource & {
  page: number;
  pageSize: number;
  totalRows?: number;
  columnNames?: string[];
  /** The sheet of a workbook; the first sheet when omitted. */
  sheet?: string;
  view?: TableView;
};

export interface FoundRow {
  /** 0-based in the view; null when nothing matches. */
  row: number | null;
  total_matches: number;
}

export interface ProfileSummary {
  column: string;
  type: string;
  count: number;
  empty: number;
  distinct: number;
  distinct_is_estimate: boolean;
  min: string | null;
  max: string | null;
  mean: string | null;
}

export interface ColumnProfile extends ProfileSummary {
  top: { value: string | null; count: number }[];
  histogram: { from: string; to: string; count: number }[] | null;
}

export interface TableProfile {
  columns: ProfileSummary[];
}

export interface ViewExport {
  rows_written: number;
  output_path: string;
}

/** The source as the engine takes it: exactly one of filepath and csvData. */
function sourceArgs(source: TableSource): Record<string, unknown> {
  if (source.filepath === undefined) return { csvData: source.csvData };
  return source.sheet === undefined ? { filepath: source.filepath } : { filepath: source.filepath, sheet: source.sheet };
}

/** The view as the engine takes it, or nothing when it is absent. */
function withView(args: Record<string, unknown>, view: TableView | undefined): Record<string, unknown> {
  if (view) args.view = view;
  return args;
}

export interface SqlExecutionResult {
  csvData: string;
  outputPath: string | null;
  executionTime: number;
}

export interface EncodingInfo {
  encoding: string;
  is_utf8: boolean;
}

export interface ConversionResult {
  original_path: string;
  converted_path: string;
  original_encoding: string;
}

/** How far the conversion of a workbook's sheet into the engine's copy is. */
export interface SheetProgress {
  rows: number;
  /** The sheet's declared row count, when the workbook declares one. */
  total?: number;
}

const WORKBOOK = /\.xlsx?$/i;

/**
 * The name under which the host reports a workbook sheet's conversion and stops it. Every command over the
 * same sheet carries it, so whichever command converts the sheet, the screen showing that sheet sees it.
 */
export function sheetProgressId(filePath: string, sheet: string | undefined): string {
  return `sheet:${sheet ?? ""}:${filePath}`;
}

/** The progress name a command over `path` carries: only workbooks are converted first. */
function withSheetProgress(args: Record<string, unknown>, path: string | null | undefined, sheet: string | undefined) {
  if (path && WORKBOOK.test(path)) args.progressId = sheetProgressId(path, sheet);
  return args;
}

export const tables = {
  getFileMetadata: (filePath: string, sheet?: string) =>
    invoke<FileMetadata>("get_file_metadata", withSheetProgress(sheet === undefined ? { filePath } : { filePath, sheet }, filePath, sheet)),

  getTableData(request: TableDataRequest) {
    const args: Record<string, unknown> = { ...sourceArgs(request), page: request.page, pageSize: request.pageSize };
    if (request.totalRows !== undefined) args.totalRows = request.totalRows;
    if (request.columnNames !== undefined) args.columnNames = request.columnNames;
    if (request.sheet !== undefined) args.sheet = request.sheet;
    withSheetProgress(args, request.filepath, request.sheet);
    return invoke<TableData>("get_table_data", withView(args, request.view));
  },

  /** Calls `handler` with each progress report of the sheet's conversion. */
  onSheetProgress(filePath: string, sheet: string | undefined, handler: (progress: SheetProgress) => void): Unlisten {
    const id = sheetProgressId(filePath, sheet);
    return listen<{ progressId?: string; rows?: number; total?: number }>("table-progress", (p) => {
      if (p.progressId !== id || typeof p.rows !== "number") return;
      handler(typeof p.total === "number" ? { rows: p.rows, total: p.total } : { rows: p.rows });
    });
  },

  /** Stops every command converting that sheet; true when one was running. */
  stopSheetConversion: (filePath: string, sheet: string | undefined) =>
    invoke<{ stopped: boolean }>("stop_table_command", { progressId: sheetProgressId(filePath, sheet) }).then((r) => r.stopped),

  /** The first row of the view after (before) `fromRow` holding `text` in any column, wrapping once. */
  findInTable: (args: TableSource & { view?: TableView; text: string; fromRow: number; direction: "next" | "previous" }) =>
    invoke<FoundRow>("find_in_table", withView({ ...sourceArgs(args), text: args.text, fromRow: args.fromRow, direction: args.direction }, args.view)),

  profileColumn: (args: TableSource & { view?: TableView; column: string }) =>
    invoke<ColumnProfile>("profile_column", withView({ ...sourceArgs(args), column: args.column }, args.view)),

  profileTable: (args: TableSource & { view?: TableView }) => invoke<TableProfile>("profile_table", withView(sourceArgs(args), args.view)),

  /** Writes the view's rows as CSV; never over the source, and over another file only after the save dialog confirmed it. */
  exportView: (args: TableSource & { view: TableView; outputPath: string }) =>
    invoke<ViewExport>("export_view", { ...sourceArgs(args), view: args.view, outputPath: args.outputPath }),

  splitTable: (args: { csvData: string | null; inputPath: string | null; outputDir: string; numSplits: number; sheet?: string }) =>
    invoke<unknown>("split_table", args),

  joinFiles: (args: { inputPaths: string[]; outputPath: string }) => invoke<unknown>("join_files", args),

  saveTable: (args: { inputPath: string; outputPath: string; sheet?: string }) => invoke<unknown>("save_table", args),

  convertJsonToJsonl: (args: { inputPath: string; outputPath: string }) => invoke<unknown>("convert_json_to_jsonl", args),

  checkFileEncoding: (filePath: string) => invoke<EncodingInfo>("check_file_encoding", { filePath }),

  convertFileToUtf8: (args: { inputPath: string; outputDir: string }) => invoke<ConversionResult>("convert_file_to_utf8", args),

  executeSql: (args: { csvData: string | null; inputPath: string | null; sql: string; sheet?: string }) =>
    invoke<SqlExecutionResult>("execute_sql", withSheetProgress({ ...args }, args.inputPath, args.sheet)),

  getOpenedFiles: () => invoke<string[]>("get_opened_files"),

  clearOpenedFiles: () => invoke<null>("clear_opened_files"),
};
