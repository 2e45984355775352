// The grid's cell selection. Rows are counted in the whole view (0-based, across
// pages), columns among the columns shown, so a range may start on one page and
// end on another. The anchor is where the selection began; the focus is the cell
// the keyboard moves and Shift extends to.

export interface CellPosition {
  row: number;
  column: number;
}

export interface Selection {
  anchor: CellPosition;
  focus: CellPosition;
}

export interface CellRange {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** The size of what the selection moves in: the rows of the view and the columns shown. */
export interface GridBounds {
  rows: number;
  columns: number;
  pageSize: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

function clampCell(cell: CellPosition, bounds: GridBounds): CellPosition {
  return { row: clamp(cell.row, 0, Math.max(0, bounds.rows - 1)), column: clamp(cell.column, 0, Math.max(0, bounds.columns - 1)) };
}

/** A click: one cell, which is both anchor and focus. */
export function selectCell(cell: CellPosition, bounds: GridBounds): Selection {
  const at = clampCell(cell, bounds);
  return { anchor: at, focus: at };
}

/** Shift+click or a drag: the anchor stays, the focus goes to the cell. */
export function extendTo(selection: Selection | null, cell: CellPosition, bounds: GridBounds): Selection {
  if (!selection) return selectCell(cell, bounds);
  return { anchor: selection.anchor, focus: clampCell(cell, bounds) };
}

export type Move = "up" | "down" | "left" | "right" | "pageUp" | "pageDown" | "home" | "end";

/**
 * A key press: the focus moves (stopping at the edges); without Shift the
 * selection collapses to it. Page Up / Page Down move a whole page and keep the
 * column.
 */
export function moveSelection(selection: Selection | null, move: Move, extend: boolean, bounds: GridBounds): Selection | null {
  if (bounds.rows === 0 || bounds.columns === 0) return null;
  const from = selection?.focus ?? { row: 0, column: 0 };
  if (!selection) return selectCell(from, bounds);
  const step: Record<Move, CellPosition> = {
    up: { row: from.row - 1, column: from.column },
    down: { row: from.row + 1, column: from.column },
    left: { row: from.row, column: from.column - 1 },
    right: { row: from.row, column: from.column + 1 },
    pageUp: { row: from.row - bounds.pageSize, column: from.column },
    pageDown: { row: from.row + bounds.pageSize, column: from.column },
    home: { row: from.row, column: 0 },
    end: { row: from.row, column: bounds.columns - 1 },
  };
  const to = clampCell(step[move], bounds);
  return extend ? { anchor: selection.anchor, focus: to } : { anchor: to, focus: to };
}

export function rangeOf(selection: Selection): CellRange {
  const { anchor: a, focus: f } = selection;
  return { top: Math.min(a.row, f.row), bottom: Math.max(a.row, f.row), left: Math.min(a.column, f.column), right: Math.max(a.column, f.column) };
}

/** The page (0-based) that holds a row of the view. */
export function pageOfRow(row: number, pageSize: number): number {
  return Math.floor(Math.max(0, row) / pageSize);
}
