// Tables as CSV text for the clipboard and for files: every field quoted
// (header included), inner quotes doubled, commas between fields, "\n" between rows.
import Papa from "papaparse";
import type { Cell } from "../store/types";

export function tableToCsv(columns: readonly string[], rows: readonly (readonly Cell[])[]): string {
  const data = rows.map((row) => columns.map((_, i) => (row[i] === null || row[i] === undefined ? "" : String(row[i]))));
  return Papa.unparse({ fields: [...columns], data }, { quotes: true, newline: "\n", escapeFormulae: false });
}

/**
 * The file name offered when a table is saved: every character other than an
 * ASCII letter or digit becomes "_", lower-cased, ".csv" added. A table name
 * can therefore never carry a path separator or ".." into the path.
 */
export function csvFileName(tableName: string): string {
  const base = tableName.replace(/[^a-zA-Z0-9]/g, "_").toLowerCase();
  return `${base === "" ? "table" : base}.csv`;
}

/** "12 rows × 3 columns", singular for one. */
export function tableSize(rowCount: number, columnCount: number): string {
  return `${rowCount} ${rowCount === 1 ? "row" : "rows"} × ${columnCount} ${columnCount === 1 ? "column" : "columns"}`;
}
