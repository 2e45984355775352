// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { DataTableView, type GridCellSelection } from "./DataTableView";
import type { Selection } from "./selection";

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

const COLUMNS = ["id", "city", "note"];
const ROWS = Array.from({ length: 10 }, (_, i) => [201 + i, i % 2 ? "Zürich" : "Bern", i === 3 ? "x".repeat(80) : null]);
const cellAt = (pageRow: number, column: number) => within(screen.getAllByRole("row")[pageRow + 1]).getAllByRole("gridcell")[column];

function grid(selection: Selection | null = null, highlight?: string) {
  const cellSelection: GridCellSelection = { selection, onPointer: vi.fn(), onKey: vi.fn(() => false), onOpenCell: vi.fn() };
  // Page 3 of a view: the first row shown is row 200 of the view.
  const view = render(<DataTableView columns={COLUMNS} rows={ROWS} firstRowNumber={201} cellSelection={cellSelection} highlight={highlight} />);
  return { cellSelection, view };
}

describe("grid cell selection", () => {
  it("reports presses in view rows: a click, a Shift+click, a drag and a double-click", () => {
    const { cellSelection } = grid();
    fireEvent.mouseDown(cellAt(1, 2), { button: 0 });
    fireEvent.mouseOver(cellAt(3, 1), { buttons: 1 });
    fireEvent.mouseUp(window);
    fireEvent.mouseOver(cellAt(4, 1), { buttons: 0 });
    fireEvent.mouseDown(cellAt(5, 0), { button: 0, shiftKey: true });
    fireEvent.doubleClick(cellAt(2, 1));
    expect(vi.mocked(cellSelection.onPointer).mock.calls).toEqual([
      [{ row: 201, column: 2 }, "click"],
      [{ row: 203, column: 1 }, "extend"],
      [{ row: 205, column: 0 }, "extend"],
    ]);
    expect(cellSelection.onOpenCell).toHaveBeenCalledWith({ row: 202, column: 1 });
  });

  it("marks the range and the focused cell; Enter opens the focused cell", () => {
    const { cellSelection } = grid({ anchor: { row: 202, column: 0 }, focus: { row: 204, column: 1 } });
    const picked = screen.getAllByRole("gridcell").filter((c) => c.getAttribute("aria-selected") === "true");
    expect(picked.map((c) => c.textContent)).toEqual(["203", "Bern", "204", "Zürich", "205", "Bern"]);
    expect(cellAt(4, 1).dataset.focused).toBe("true");
    fireEvent.keyDown(screen.getByRole("grid"), { key: "Enter" });
    expect(cellSelection.onOpenCell).toHaveBeenCalledWith({ row: 204, column: 1 });
  });

  it("marks the cells of the page holding the search text, ignoring case", () => {
    grid(null, "zÜR");
    const marked = screen.getAllByRole("gridcell").filter((c) => c.dataset.match);
    expect(marked).toHaveLength(5);
    expect(marked.every((c) => c.textContent === "Zürich")).toBe(true);
  });
});

describe("column widths from the header edge", () => {
  it("a drag resizes the column and a double-click fits it to the longest value", () => {
    render(<DataTableView columns={COLUMNS} rows={ROWS} />);
    const header = () => screen.getAllByRole("columnheader")[3];
    const before = parseFloat(header().style.width);
    const edge = within(header()).getByRole("separator", { name: "Resize column note" });
    // The handle under the pointer stays the same element through the whole drag.
    fireEvent.pointerDown(edge, { button: 0, clientX: 500, pointerId: 1 });
    fireEvent.pointerMove(edge, { clientX: 470, pointerId: 1 });
    fireEvent.pointerMove(edge, { clientX: 440, pointerId: 1 });
    fireEvent.pointerUp(edge, { pointerId: 1 });
    expect(parseFloat(header().style.width)).toBe(before - 60);
    fireEvent.doubleClick(edge);
    // 80 characters of text: wider than the automatic widths ever go.
    expect(parseFloat(header().style.width)).toBeGreaterThan(600);
  });
});
