// Column widths the user sets: dragged on the header edge, or fitted to the
// content with a double-click. A fitted column may be wider than the automatic
// widths allow, so a long text can be read whole.
import type { GridCell } from "./cellFormat";

export const MIN_DRAGGED_WIDTH = 48;
export const MAX_DRAGGED_WIDTH = 1200;
const CHAR_WIDTH = 8.2;
// Room for the padding, the type icon, the sort mark and the menu button.
const HEADER_EXTRA = 64;
const CELL_EXTRA = 20;

export function clampWidth(width: number): number {
  return Math.round(Math.min(MAX_DRAGGED_WIDTH, Math.max(MIN_DRAGGED_WIDTH, width)));
}

/** The width that shows the header and every given value whole (up to the largest width). */
export function fitWidth(header: string, values: readonly GridCell[]): number {
  const header_ = header.length * CHAR_WIDTH + HEADER_EXTRA;
  const longest = values.reduce<number>((n, v) => Math.max(n, v === null || v === undefined ? 4 : String(v).length), 0);
  return clampWidth(Math.max(header_, longest * CHAR_WIDTH + CELL_EXTRA));
}
