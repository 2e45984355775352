// How a cell reads in the grid. Typing is for display only: the text of the
// value is never changed.
export type GridCell = string | number | boolean | null | undefined;

const NUMERIC_TEXT = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;

export function isNumericCell(value: GridCell): boolean {
  return typeof value === "number" || (typeof value === "string" && NUMERIC_TEXT.test(value));
}

/** A column reads as numbers when it has a value and every value is a number; nulls do not count either way. */
export function isNumberColumn(values: readonly GridCell[]): boolean {
  let any = false;
  for (const v of values) {
    if (v === null || v === undefined) continue;
    if (!isNumericCell(v)) return false;
    any = true;
  }
  return any;
}

export function cellText(value: GridCell): string {
  if (value === null || value === undefined) return "null";
  return String(value);
}

// About the widest glyph advance of the grid's 13 px text (digits, with tabular figures, in the desktop's sans).
const CHAR_WIDTH = 8.2;

export const MIN_COLUMN_WIDTH = 150;
/** Longer text is cut (with the whole text as the cell's tooltip). */
export const MAX_COLUMN_WIDTH = 300;

/** A column width from its header and the first rows' text, in pixels. */
export function columnWidth(header: string, sample: readonly GridCell[]): number {
  const longest = sample.reduce<number>((n, v) => Math.max(n, v === null || v === undefined ? 4 : String(v).length), header.length + 3);
  return Math.min(MAX_COLUMN_WIDTH, Math.max(MIN_COLUMN_WIDTH, Math.round(longest * CHAR_WIDTH + 24)));
}
