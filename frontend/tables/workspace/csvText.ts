// CSV text written by the front end: copies, saves, exports and inline SQL
// input. Headers are quoted by the same rule as values, so a column name with
// a comma stays one column. Written by hand rather than with papaparse's
// `unparse`, which also quotes fields that start or end with a space: that
// would change text users already copy and paste.
import type { CellValue } from "../../host/tables";

const NEEDS_QUOTES = /[",\r\n]/;

export function csvField(value: CellValue | undefined): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

const quoted = (value: CellValue | undefined) => `"${value === null || value === undefined ? "" : String(value).replaceAll('"', '""')}"`;

export interface CsvOptions {
  lineEnd?: "\n" | "\r\n";
  /** Quote every field, not only those that need it. */
  quoteAll?: boolean;
}

/**
 * The header line, then one line per row. Every row has exactly as many
 * fields as there are columns: a short row is filled with empty fields, so
 * each line parses back to the header's width.
 */
export function toCsv(columns: readonly string[], rows: readonly (readonly (CellValue | undefined)[])[], options: CsvOptions = {}): string {
  const field = options.quoteAll ? quoted : csvField;
  const header = columns.map(field).join(",");
  const line = (cells: readonly (CellValue | undefined)[]) => columns.map((_, i) => field(cells[i])).join(",");
  return [header, ...rows.map(line)].join(options.lineEnd ?? "\n");
}

/**
 * The file name offered when a table is saved or exported: every character
 * other than an ASCII letter or digit becomes "_", lower-cased, ".csv" added.
 * A table name can therefore never carry a path separator or ".." into the path.
 */
export function csvFileName(tableName: string): string {
  const base = tableName.replace(/[^a-zA-Z0-9]/g, "_").toLowerCase();
  return `${base === "" ? "table" : base}.csv`;
}

/** The rows of a page, in the order of its columns. */
export function pageRows(columns: readonly string[], data: Record<string, readonly CellValue[]>): CellValue[][] {
  const count = columns.reduce((n, c) => Math.max(n, data[c]?.length ?? 0), 0);
  const rows: CellValue[][] = [];
  for (let r = 0; r < count; r++) rows.push(columns.map((c) => data[c]?.[r] ?? null));
  return rows;
}
