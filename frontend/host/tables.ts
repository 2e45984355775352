// Typed wrappers of the host's table commands.
import { invoke } from "./bridge";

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
}

export interface TableData {
  columns: string[];
  data: Record<string, CellValue[]>;
  total_rows: number;
  page: number;
  page_size: number;
}

export interface TableDataRequest {
  filepath: string;
  page: number;
  pageSize: number;
  totalRows?: number;
  columnNames?: string[];
  /** The sheet of a workbook; the first sheet when omitted. */
  sheet?: string;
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

export const tables = {
  getFileMetadata: (filePath: string, sheet?: string) =>
    invoke<FileMetadata>("get_file_metadata", sheet === undefined ? { filePath } : { filePath, sheet }),

  getTableData(request: TableDataRequest) {
    const args: Record<string, unknown> = { filepath: request.filepath, page: request.page, pageSize: request.pageSize };
    if (request.totalRows !== undefined) args.totalRows = request.totalRows;
    if (request.columnNames !== undefined) args.columnNames = request.columnNames;
    if (request.sheet !== undefined) args.sheet = request.sheet;
    return invoke<TableData>("get_table_data", args);
  },

  splitTable: (args: { csvData: string | null; inputPath: string | null; outputDir: string; numSplits: number; sheet?: string }) =>
    invoke<unknown>("split_table", args),

  joinFiles: (args: { inputPaths: string[]; outputPath: string }) => invoke<unknown>("join_files", args),

  saveTable: (args: { inputPath: string; outputPath: string; sheet?: string }) => invoke<unknown>("save_table", args),

  convertJsonToJsonl: (args: { inputPath: string; outputPath: string }) => invoke<unknown>("convert_json_to_jsonl", args),

  checkFileEncoding: (filePath: string) => invoke<EncodingInfo>("check_file_encoding", { filePath }),

  convertFileToUtf8: (args: { inputPath: string; outputDir: string }) => invoke<ConversionResult>("convert_file_to_utf8", args),

  executeSql: (args: { csvData: string | null; inputPath: string | null; sql: string; sheet?: string }) =>
    invoke<SqlExecutionResult>("execute_sql", args),

  getOpenedFiles: () => invoke<string[]>("get_opened_files"),

  clearOpenedFiles: () => invoke<null>("clear_opened_files"),
};
