// The table screen's cell selection: pointer and keys in, the selection and the
// page to show out. A move past the page shown turns the page, so arrow keys and
// Page Up / Page Down walk the whole view.
import { useCallback, useEffect, useRef, useState } from "react";
import { extendTo, moveSelection, pageOfRow, selectCell, type CellPosition, type GridBounds, type Move, type Selection } from "./selection";

export type PointerAction = "click" | "extend";

const KEY_MOVES: Record<string, Move> = {
  ArrowUp: "up",
  ArrowDown: "down",
  ArrowLeft: "left",
  ArrowRight: "right",
  PageUp: "pageUp",
  PageDown: "pageDown",
  Home: "home",
  End: "end",
};

/** The move a key press asks for; none with Ctrl, Alt or Meta held (those are the screen's shortcuts). */
export function keyMove(e: Pick<KeyboardEvent, "key" | "ctrlKey" | "altKey" | "metaKey">): Move | null {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  return KEY_MOVES[e.key] ?? null;
}

export interface CellSelectionOptions {
  bounds: GridBounds;
  page: number;
  goToPage(page: number): void;
  /** A new value drops the selection (another view, other columns). */
  resetKey: string;
}

export function useCellSelection({ bounds, page, goToPage, resetKey }: CellSelectionOptions) {
  const [selection, setSelection] = useState<Selection | null>(null);
  useEffect(() => setSelection(null), [resetKey]);
  const latest = useRef({ bounds, page, goToPage, selection });
  latest.current = { bounds, page, goToPage, selection };

  const onPointer = useCallback((cell: CellPosition, action: PointerAction) => {
    const { bounds: b } = latest.current;
    setSelection((s) => (action === "click" ? selectCell(cell, b) : extendTo(s, cell, b)));
  }, []);

  /** Handles a key of the grid; false when the key is not the selection's. */
  const onKey = useCallback((e: Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "altKey" | "metaKey">): boolean => {
    const { bounds: b, page: shown, goToPage: go, selection: s } = latest.current;
    // Escape lets go of the selection (Ctrl+C then copies the page again).
    if (e.key === "Escape" && s) {
      setSelection(null);
      return true;
    }
    const move = keyMove(e);
    if (!move) return false;
    // With nothing selected, Page Up / Page Down just turn the page.
    if (!s && (move === "pageUp" || move === "pageDown")) {
      const target = shown + (move === "pageDown" ? 1 : -1);
      if (target >= 0 && target * b.pageSize < b.rows) go(target);
      return true;
    }
    const next = moveSelection(s, move, e.shiftKey, b);
    setSelection(next);
    if (next) {
      const target = pageOfRow(next.focus.row, b.pageSize);
      if (target !== shown) go(target);
    }
    return true;
  }, []);

  const clear = useCallback(() => setSelection(null), []);
  return { selection, onPointer, onKey, clear, setSelection };
}
