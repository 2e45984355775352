// A selected range as tab-separated text, the form spreadsheets and text
// editors paste as cells. A value holding a tab, a line break or a leading
// double quote is put in double quotes (inner quotes doubled), as spreadsheets
// write it, so it pastes back as one cell; null is an empty cell.
import type { CellRange } from "./selection";

export type CopyCell = string | number | boolean | null | undefined;

const NEEDS_QUOTES = /[\t\r\n]|^"/;

export function tsvField(value: CopyCell): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

export function toTsv(rows: readonly (readonly CopyCell[])[]): string {
  return rows.map((row) => row.map(tsvField).join("\t")).join("\n");
}

/** Copying reads every page the range spans; beyond this many rows the copy is refused rather than freezing the screen. */
export const MAX_COPY_ROWS = 10_000;
export const TOO_MANY_ROWS = `Select at most ${MAX_COPY_ROWS.toLocaleString("en-US")} rows to copy`;

export interface RangeCopySource {
  range: CellRange;
  pageSize: number;
  /** The rows of one page of the view, cells in the order of the columns shown. */
  readPage(page: number): Promise<readonly (readonly CopyCell[])[]>;
}

/** The range's cells as TSV, read page by page; `rows` and `cells` say how much was copied. */
export async function copyRange({ range, pageSize, readPage }: RangeCopySource): Promise<{ text: string; rows: number; cells: number }> {
  const count = range.bottom - range.top + 1;
  if (count > MAX_COPY_ROWS) throw new Error(TOO_MANY_ROWS);
  const rows: CopyCell[][] = [];
  const firstPage = Math.floor(range.top / pageSize);
  const lastPage = Math.floor(range.bottom / pageSize);
  for (let page = firstPage; page <= lastPage; page++) {
    const pageRows = await readPage(page);
    const from = Math.max(range.top - page * pageSize, 0);
    const to = Math.min(range.bottom - page * pageSize, pageSize - 1);
    for (let r = from; r <= to && r < pageRows.length; r++) rows.push(pageRows[r].slice(range.left, range.right + 1) as CopyCell[]);
  }
  const width = range.right - range.left + 1;
  return { text: toTsv(rows), rows: rows.length, cells: rows.length * width };
}
