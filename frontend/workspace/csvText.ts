// CSV text written by the front end: copies, exports and inline SQL input.
// Headers are quoted by the same rule as values, so a column name with a
// comma stays one column.
import type { CellValue } from "../host/tables";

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

export function toCsv(columns: readonly string[], rows: readonly (readonly (CellValue | undefined)[])[], options: CsvOptions = {}): string {
  const field = options.quoteAll ? quoted : csvField;
  const line = (cells: readonly (CellValue | undefined)[]) => cells.map(field).join(",");
  return [line(columns), ...rows.map(line)].join(options.lineEnd ?? "\n");
}

/** The rows of a page, in the order of its columns. */
export function pageRows(columns: readonly string[], data: Record<string, readonly CellValue[]>): CellValue[][] {
  const count = columns.reduce((n, c) => Math.max(n, data[c]?.length ?? 0), 0);
  const rows: CellValue[][] = [];
  for (let r = 0; r < count; r++) rows.push(columns.map((c) => data[c]?.[r] ?? null));
  return rows;
}
