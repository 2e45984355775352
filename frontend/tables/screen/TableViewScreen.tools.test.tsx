// @vitest-environment jsdom
// The table screen's data tools over a fake engine: sort from the header, filters and the status line, a range of
// cells copied across pages, and search moving between pages.
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { TableView } from "../../host/tables";
import type { UnifiedTable } from "../../store/types";
import { renderTableScreen } from "./testing/renderTableScreen";

const ROWS = 1050;
const COLUMNS = ["id", "name", "price"];
let calls: { cmd: string; args: Record<string, unknown> }[] = [];
let clipboardText: string | null = null;

/** Row i (1-based) of the table: id i, "name i", price i * 2. */
const rowOf = (id: number) => ({ id, name: `name ${id}`, price: id * 2 });

/** The ids of the view, in its order: sort by id descending, or a condition keeping even ids, or refused. */
function viewIds(view: TableView | undefined): number[] {
  let ids = Array.from({ length: ROWS }, (_, i) => i + 1);
  if (view?.condition === "id % 2 = 0") ids = ids.filter((id) => id % 2 === 0);
  else if (view?.condition) throw new Error('Binder Error: Referenced column "prise" not found in FROM clause!');
  for (const f of view?.filters ?? []) if (f.op === "gt") ids = ids.filter((id) => rowOf(id)[f.column as "price"] > Number(f.value));
  if (view?.sort?.[0]?.column === "id" && view.sort[0].direction === "desc") ids.reverse();
  return ids;
}

function fakeHost() {
  window.webkit = {
    messageHandlers: {
      gridwren: {
        async postMessage(message: unknown) {
          const { cmd, args } = message as { cmd: string; args: Record<string, unknown> };
          calls.push({ cmd, args });
          if (cmd === "clipboard.write_text") {
            clipboardText = args.text as string;
            return null;
          }
          const view = args.view as TableView | undefined;
          if (cmd === "path.resolve_directory") return `/home/u/Downloads/${args.path}`;
          if (cmd === "dialog.save") return "/home/u/Downloads/out.csv";
          if (cmd === "save_table") return null;
          if (cmd === "export_view") return { rows_written: viewIds(view).length, output_path: args.outputPath };
          if (cmd === "get_file_metadata") return { filesize: 1, column_names: COLUMNS, num_rows: ROWS, modified_at: 0, column_types: ["integer", "text", "integer"], separator: "," };
          if (cmd === "find_in_table") {
            const ids = viewIds(view);
            const hits = ids.map((id, i) => (`name ${id}` === args.text ? i : -1)).filter((i) => i >= 0);
            const from = args.fromRow as number;
            const row = args.direction === "next" ? (hits.find((i) => i > from) ?? hits[0] ?? null) : ([...hits].reverse().find((i) => i < from) ?? hits.at(-1) ?? null);
            return { row, total_matches: hits.length };
          }
          if (cmd !== "get_table_data") throw new Error(`unexpected ${cmd}`);
          const ids = viewIds(view);
          const page = args.page as number;
          const columns = (args.columnNames as string[]) ?? COLUMNS;
          const shown = ids.slice(page * 100, page * 100 + 100).map(rowOf);
          const answer: Record<string, unknown> = { columns, data: Object.fromEntries(columns.map((c) => [c, shown.map((r) => r[c as keyof typeof r])])), total_rows: ids.length, page, page_size: 100 };
          if (view?.condition || view?.filters?.length) answer.unfiltered_rows = ROWS;
          return answer;
        },
      },
    },
  };
}

function open(id: string) {
  const table: UnifiedTable = {
    id,
    name: `${id}.csv`,
    table_type: "local_csv",
    database_id: null,
    column_names: JSON.stringify(COLUMNS),
    num_rows: ROWS,
    created_at: 0,
    updated_at: 0,
    filepath: `/data/${id}.csv`,
    filesize: 100,
    modified_at: null,
  };
  renderTableScreen(table);
}

const status = () => screen.getByTestId("table-status").textContent ?? "";
const firstCells = () => within(screen.getAllByRole("row")[1]).getAllByRole("gridcell").map((c) => c.textContent);
const cell = (pageRow: number, column: number) => within(screen.getAllByRole("row")[pageRow + 1]).getAllByRole("gridcell")[column];
const lastView = (): unknown => calls.filter((c) => c.cmd === "get_table_data").at(-1)?.args.view;

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

beforeEach(() => {
  calls = [];
  clipboardText = null;
  fakeHost();
});

describe("table screen data tools", () => {
  it("sorts by a header click, descending on the second, and back to the file's order on the third", async () => {
    open("sorting");
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows/));
    const sortById = () => fireEvent.click(screen.getByRole("button", { name: "Sort by id" }));
    sortById();
    await waitFor(() => expect(lastView()).toEqual({ sort: [{ column: "id", direction: "asc" }] }));
    sortById();
    await waitFor(() => expect(firstCells()[0]).toBe("1050"));
    expect(screen.getByRole("columnheader", { name: /id/ }).getAttribute("aria-sort")).toBe("descending");
    expect(status()).toMatch(/^Showing 1-100 of 1,050 rows \(/);
    sortById();
    await waitFor(() => expect(firstCells()[0]).toBe("1"));
    expect(screen.getByRole("columnheader", { name: /id/ }).getAttribute("aria-sort")).toBe("none");
  });

  it("filters with a SQL condition, says what the rows are filtered from, and shows a refused condition's error", async () => {
    open("filtering");
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows/));
    fireEvent.click(screen.getByRole("button", { name: "Filter" }));
    const box = screen.getByLabelText("SQL condition");
    fireEvent.change(box, { target: { value: "id % 2 = 0" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(status()).toBe("Showing 1-100 of 525 rows (filtered from 1,050)"));
    expect(firstCells()[0]).toBe("2");
    fireEvent.change(box, { target: { value: "prise > 1" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(screen.getByTestId("filter-error").textContent).toBe('Binder Error: Referenced column "prise" not found in FROM clause!'));
    // The column is not found, not the file: no "File Not Found".
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("copies a range of cells as tab-separated text, across a page turn", async () => {
    open("copying");
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows/));
    fireEvent.mouseDown(cell(3, 1), { button: 0 });
    fireEvent.mouseDown(cell(4, 2), { button: 0, shiftKey: true });
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await waitFor(() => expect(clipboardText).toBe("name 4\t8\nname 5\t10"));
    // Shift+Page Down from row 5 extends the range onto the next page, which the grid turns to.
    fireEvent.keyDown(screen.getByRole("grid"), { key: "PageDown", shiftKey: true });
    await waitFor(() => expect(status()).toMatch(/^Showing 101-200 of 1,050 rows/));
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await waitFor(() => expect(clipboardText?.split("\n")).toHaveLength(102));
    expect(clipboardText?.split("\n").at(-1)).toBe("name 105\t210");
  });

  it("finds a value on another page, goes there, and Shift+Enter goes back to the one before", async () => {
    open("finding");
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows/));
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    const box = await screen.findByLabelText("Find in table");
    fireEvent.change(box, { target: { value: "name 777" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(status()).toMatch(/^Showing 701-800 of 1,050 rows/));
    const found = calls.find((c) => c.cmd === "find_in_table");
    expect(found?.args).toMatchObject({ filepath: "/data/finding.csv", text: "name 777", fromRow: -1, direction: "next" });
    expect(screen.getByTestId("search-count").textContent).toBe("1 matching row");
    fireEvent.keyDown(box, { key: "Enter", shiftKey: true });
    await waitFor(() => expect(calls.filter((c) => c.cmd === "find_in_table")).toHaveLength(2));
    expect(calls.filter((c) => c.cmd === "find_in_table")[1].args).toMatchObject({ fromRow: 776, direction: "previous" });
    fireEvent.keyDown(box, { key: "Escape" });
    await waitFor(() => expect(screen.queryByLabelText("Find in table")).toBeNull());
    await act(() => new Promise((r) => setTimeout(r, 20)));
  });

  it("exports a sorted or filtered table as the rows shown or as the whole file, as the user chooses", async () => {
    open("exporting");
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows/));
    fireEvent.click(screen.getByRole("button", { name: "Filter" }));
    const box = screen.getByLabelText("SQL condition");
    fireEvent.change(box, { target: { value: "id % 2 = 0" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(status()).toBe("Showing 1-100 of 525 rows (filtered from 1,050)"));

    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    fireEvent.click(await screen.findByRole("button", { name: "The filtered rows" }));
    await waitFor(() => expect(calls.some((c) => c.cmd === "export_view")).toBe(true));
    expect(calls.find((c) => c.cmd === "export_view")?.args).toEqual({ filepath: "/data/exporting.csv", view: { condition: "id % 2 = 0" }, outputPath: "/home/u/Downloads/out.csv" });
    expect(calls.some((c) => c.cmd === "save_table")).toBe(false);

    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    fireEvent.click(await screen.findByRole("button", { name: "The whole file" }));
    await waitFor(() => expect(calls.find((c) => c.cmd === "save_table")?.args).toEqual({ inputPath: "/data/exporting.csv", outputPath: "/home/u/Downloads/out.csv" }));
    expect(calls.filter((c) => c.cmd === "export_view")).toHaveLength(1);
  });
});
