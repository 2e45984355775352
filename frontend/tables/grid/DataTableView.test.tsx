// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { columnWidth, MAX_COLUMN_WIDTH, MIN_COLUMN_WIDTH } from "./cellFormat";
import { DataTableView } from "./DataTableView";

// jsdom lays nothing out: give the scroll area a window-sized box.
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

describe("DataTableView", () => {
  it("numbers rows grouped from the first row, keeps cell text, marks null, and right-aligns number columns whole", () => {
    render(
      <DataTableView
        columns={["id", "code", "note", "amount"]}
        rows={[
          [1, "00123", null, null],
          [2, "x", "long text", "5.5"],
        ]}
        firstRowNumber={1000}
      />,
    );
    const [header, ...rows] = screen.getAllByRole("row");
    expect(rows.map((r) => within(r).getByRole("rowheader").textContent)).toEqual(["1,000", "1,001"]);
    const cells = rows.map((r) => within(r).getAllByRole("gridcell"));
    expect(cells[0].map((c) => c.textContent)).toEqual(["1", "00123", "null", "null"]);
    // id and amount hold only numbers (a null aside): their headers, values and nulls sit on the right.
    const right = (el: Element) => el.className.includes("text-right");
    const labels = within(header).getAllByRole("columnheader").slice(1).map((h) => h.querySelector("span")!);
    expect(labels.map(right)).toEqual([true, false, false, true]);
    expect(cells.map((row) => row.map(right))).toEqual([
      [true, false, false, true],
      [true, false, false, true],
    ]);
    expect(cells[0][3].className).toContain("italic");
  });

  it("renders only the rows in view of a long table", () => {
    const rows = Array.from({ length: 5000 }, (_, i) => [i, `r${i}`]);
    render(<DataTableView columns={["a", "b"]} rows={rows} />);
    const shown = screen.getAllByRole("row").length - 1;
    expect(shown).toBeGreaterThan(10);
    expect(shown).toBeLessThan(200);
  });

  it("offers hiding a column from its header", async () => {
    const onHide = vi.fn();
    render(<DataTableView columns={["a", "b"]} rows={[[1, 2]]} onHideColumn={onHide} />);
    await userEvent.click(screen.getByRole("button", { name: "Hide column b" }));
    expect(onHide).toHaveBeenCalledWith("b");
  });
});

describe("DataTableView on wide tables and page changes", () => {
  const wide = Array.from({ length: 120 }, (_, i) => `col${i}`);
  const page = (first: number) => Array.from({ length: 100 }, (_, r) => wide.map((_, c) => `${first + r}:${c}`));

  it("renders only the columns in view, each cell under its own header", () => {
    render(<DataTableView columns={wide} rows={page(0)} />);
    const [header, firstRow] = screen.getAllByRole("row");
    const headerIndexes = within(header).getAllByRole("columnheader").map((h) => h.getAttribute("aria-colindex"));
    expect(headerIndexes.length).toBeGreaterThan(5);
    expect(headerIndexes.length).toBeLessThan(40);
    expect(within(firstRow).getAllByRole("gridcell").map((c) => c.getAttribute("aria-colindex"))).toEqual(headerIndexes.slice(1));
    expect(within(firstRow).getAllByRole("gridcell")[0].textContent).toBe("0:0");
  });

  it("shows a new page in the same row elements, numbered from the new first row", () => {
    const { rerender } = render(<DataTableView columns={wide} rows={page(0)} />);
    const before = screen.getAllByRole("row")[1];
    rerender(<DataTableView columns={wide} rows={page(100)} firstRowNumber={101} />);
    const after = screen.getAllByRole("row")[1];
    expect(after).toBe(before);
    expect(within(after).getByRole("rowheader").textContent).toBe("101");
    expect(within(after).getAllByRole("gridcell")[1].textContent).toBe("100:1");
  });
});

describe("DataTableView column widths and empty tables", () => {
  it.each([
    ["a one-letter column of digits", "n", ["1", "2"], MIN_COLUMN_WIDTH],
    ["a medium column", "description", ["about twenty letters"], Math.round(20 * 8.2 + 24)],
    ["a column of long text", "note", ["x".repeat(500)], MAX_COLUMN_WIDTH],
    ["a long header over nulls", "h".repeat(80), [null], MAX_COLUMN_WIDTH],
  ])("%s is %i px wide", (_, header, sample, width) => {
    expect(columnWidth(header, sample)).toBe(width);
  });

  it("lays the cells out at those widths and cuts long text, keeping it as the tooltip", () => {
    const long = "word ".repeat(100).trim();
    render(<DataTableView columns={["n", "note"]} rows={[[1, long]]} />);
    const [number, note] = within(screen.getAllByRole("row")[1]).getAllByRole("gridcell");
    expect([number.style.width, note.style.width]).toEqual([`${MIN_COLUMN_WIDTH}px`, `${MAX_COLUMN_WIDTH}px`]);
    expect(note.className).toContain("truncate");
    expect(note.getAttribute("data-hover-text")).toBe(long);
  });

  it("shows the whole text of a cut cell on hover, in a tooltip that goes with the grid", async () => {
    const long = "word ".repeat(100).trim();
    const { unmount } = render(<DataTableView columns={["n", "note"]} rows={[[1, long]]} onHideColumn={() => {}} />);
    const [number, note] = within(screen.getAllByRole("row")[1]).getAllByRole("gridcell");
    Object.defineProperty(note, "scrollWidth", { configurable: true, get: () => 5000 });
    fireEvent.mouseOver(number); // not cut: nothing to add
    await new Promise((r) => setTimeout(r, 700));
    expect(screen.queryByRole("tooltip")).toBeNull();
    fireEvent.mouseOver(note);
    expect((await screen.findByRole("tooltip", {}, { timeout: 1500 })).textContent).toBe(long);
    expect(document.querySelector("[title]")).toBeNull(); // no native tooltips anywhere in the grid
    fireEvent.mouseOver(screen.getByRole("button", { name: "Hide column note" }));
    await waitFor(() => expect(screen.getByRole("tooltip").textContent).toBe("Hide column"), { timeout: 1500 });
    unmount();
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it('says "No data available" when there are no rows', () => {
    render(<DataTableView columns={["a"]} rows={[]} />);
    expect(screen.getByText("No data available")).toBeTruthy();
  });
});
