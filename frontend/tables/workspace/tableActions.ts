// Copy, split and export of the table screen and the landing screen's splitter.
import type { CellValue, TableData } from "../../host/tables";
import { csvFileName, pageRows, toCsv } from "./csvText";

export const SPLIT_MIN = 2;
export const SPLIT_MAX = 100;

/** The rows of the shown page as CSV for the clipboard. */
export function pageAsCsv(data: TableData, columns: readonly string[]): { text: string; rows: number } {
  const shown = columns.filter((c) => c in data.data);
  const rows = pageRows(shown, data.data);
  return { text: toCsv(shown, rows), rows: rows.length };
}

/** The landing splitter's count check: a whole number from 2 to 100. */
export function landingSplitError(value: string): string | null {
  const n = Number(value.trim());
  return value.trim() !== "" && Number.isInteger(n) && n >= SPLIT_MIN && n <= SPLIT_MAX ? null : "Number of splits must be between 2 and 100";
}

/** The table screen's count check: at least 2 and no more than the rows there are. */
export function tableSplitError(value: string, rows: number): string | null {
  const n = Number.parseInt(value, 10);
  if (!Number.isFinite(n) || n < SPLIT_MIN) return "Please enter a valid number (minimum 2)";
  if (rows > 0 && n > rows) return `Cannot split into ${n} files - table only has ${rows} rows`;
  return null;
}

/**
 * The file name Export offers: the chat's safe file-name rule (letters and
 * digits kept, everything else "_", lower-cased), so a name such as
 * "Query Results - 12/15/2026, 3:04:05 PM" can never bring a folder into the
 * path. A name that already ends in ".csv" does not get a second one.
 */
export function exportFileName(tableName: string): string {
  return csvFileName(tableName.replace(/\.csv$/i, ""));
}

/** Sample rows for the SQL dialog: strings and numbers kept, null and missing as empty text, anything else as text. */
export function sampleRowsOf(data: TableData, columns: readonly string[], limit = 100): CellValue[][] {
  return pageRows(columns, data.data)
    .slice(0, limit)
    .map((row) => row.map((v) => (v === null || v === undefined ? "" : typeof v === "string" || typeof v === "number" ? v : String(v))));
}

export type ColumnType = "integer" | "decimal" | "text" | "boolean";

/**
 * Each column's type as the table engine sent its values on the page shown:
 * JSON numbers (integer or decimal), text, true/false. A column with only
 * nulls on the page, or not on it (hidden), has none here.
 */
export function columnTypes(data: TableData): Record<string, ColumnType> {
  const types: Record<string, ColumnType> = {};
  for (const [column, values] of Object.entries(data.data)) {
    let type: ColumnType | null = null;
    for (const v of values) {
      if (v === null || v === undefined) continue;
      const seen: ColumnType = typeof v === "boolean" ? "boolean" : typeof v === "number" ? (Number.isInteger(v) ? "integer" : "decimal") : "text";
      if (type === null || (type === "integer" && seen === "decimal")) type = seen;
      else if (type !== seen && !(type === "decimal" && seen === "integer")) {
        type = "text";
        break;
      }
    }
    if (type) types[column] = type;
  }
  return types;
}

/** "1.50 KB"; "<n> B" below 1 KB; "Unknown" for 0. */
export function formatFileSize(bytes: number | null | undefined): string {
  if (!bytes) return "Unknown";
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(2)} ${units[unit]}`;
}

/** "<1" under a millisecond, else whole milliseconds. */
export function formatLoadTime(ms: number): string {
  return ms < 1 ? "<1ms" : `${Math.round(ms)}ms`;
}

export const TABLE_TYPE_LABELS: Record<string, string> = {
  local_csv: "CSV File",
  local_excel: "Excel File",
  local_parquet: "Parquet File",
  local_json: "JSON File",
  local_jsonl: "JSONL File",
  local_file: "Local File",
  table_data: "Browser Agent",
  remote_database: "Remote Database",
};

export function parseColumnNames(json: string | null): string[] {
  if (!json) return [];
  try {
    const parsed = JSON.parse(json);
    return Array.isArray(parsed) ? parsed.map(String) : [];
  } catch (error) {
    console.error("Failed to parse column names:", error);
    return [];
  }
}
