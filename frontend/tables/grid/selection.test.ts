import { describe, expect, it } from "vitest";
import { extendTo, moveSelection, pageOfRow, rangeOf, selectCell, type GridBounds, type Move, type Selection } from "./selection";

const bounds: GridBounds = { rows: 250, columns: 4, pageSize: 100 };
const at = (row: number, column: number) => ({ row, column });
const single = (row: number, column: number): Selection => ({ anchor: at(row, column), focus: at(row, column) });

describe("selecting cells with the pointer", () => {
  it("a click selects one cell; Shift+click keeps the anchor and spans to the cell", () => {
    const clicked = selectCell(at(5, 2), bounds);
    expect(clicked).toEqual(single(5, 2));
    const range = extendTo(clicked, at(2, 0), bounds);
    expect(range).toEqual({ anchor: at(5, 2), focus: at(2, 0) });
    expect(rangeOf(range)).toEqual({ top: 2, bottom: 5, left: 0, right: 2 });
  });

  it("a drag past the edges stops at the last row and column", () => {
    expect(extendTo(single(1, 1), at(999, 9), bounds).focus).toEqual(at(249, 3));
    expect(extendTo(single(1, 1), at(-3, -1), bounds).focus).toEqual(at(0, 0));
  });

  it("Shift+click with nothing selected selects that cell", () => {
    expect(extendTo(null, at(7, 1), bounds)).toEqual(single(7, 1));
  });
});

describe("moving with the keyboard", () => {
  it.each<[string, Selection, Move, boolean, Selection]>([
    ["down one row", single(3, 1), "down", false, single(4, 1)],
    ["right one column", single(3, 1), "right", false, single(3, 2)],
    ["up at the top stays", single(0, 1), "up", false, single(0, 1)],
    ["left at the first column stays", single(3, 0), "left", false, single(3, 0)],
    ["right at the last column stays", single(3, 3), "right", false, single(3, 3)],
    ["down at the last row stays", single(249, 0), "down", false, single(249, 0)],
    ["down off the page goes to the next page's first row", single(99, 0), "down", false, single(100, 0)],
    ["page down moves a page and keeps the column", single(10, 2), "pageDown", false, single(110, 2)],
    ["page down near the end stops at the last row", single(210, 2), "pageDown", false, single(249, 2)],
    ["page up near the top stops at the first row", single(40, 1), "pageUp", false, single(0, 1)],
    ["home goes to the first column", single(40, 3), "home", false, single(40, 0)],
    ["end goes to the last column", single(40, 0), "end", false, single(40, 3)],
    ["shift extends and keeps the anchor", single(3, 1), "down", true, { anchor: at(3, 1), focus: at(4, 1) }],
    ["shift+page down extends across pages", { anchor: at(50, 0), focus: at(60, 2) }, "pageDown", true, { anchor: at(50, 0), focus: at(160, 2) }],
    ["a move without shift collapses a range at the moved focus", { anchor: at(2, 0), focus: at(8, 3) }, "up", false, single(7, 3)],
  ])("%s", (_name, from, move, shift, expected) => {
    expect(moveSelection(from, move, shift, bounds)).toEqual(expected);
  });

  it("the first key press with nothing selected selects the first cell", () => {
    expect(moveSelection(null, "down", false, bounds)).toEqual(single(0, 0));
  });

  it("an empty grid has nothing to select", () => {
    expect(moveSelection(single(0, 0), "down", false, { rows: 0, columns: 3, pageSize: 100 })).toBeNull();
  });
});

describe("pages of rows", () => {
  it("finds the page of a row", () => {
    expect([pageOfRow(0, 100), pageOfRow(99, 100), pageOfRow(100, 100)]).toEqual([0, 0, 1]);
  });
});
