// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Cell, UnifiedTable } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import { renderTableScreen } from "./testing/renderTableScreen";

const ROWS = 1050;
const COLUMNS = ["id", "name, full", "price"];
let calls: { cmd: string; args: Record<string, unknown> }[] = [];
let missing = new Set<string>();
let saveAnswer: string | null = null;

// The host's table engine over a generated table: row i has id i, "name i" and i * 2.
function fakeHost() {
  window.webkit = {
    messageHandlers: {
      gridwren: {
        async postMessage(message: unknown) {
          const { cmd, args } = message as { cmd: string; args: Record<string, unknown> };
          calls.push({ cmd, args });
          if (cmd === "clipboard.write_text" || cmd === "save_table") return null;
          if (cmd === "path.resolve_directory") return `/home/u/Downloads/${args.path}`;
          if (cmd === "dialog.save") return saveAnswer;
          if (cmd !== "get_table_data") throw new Error(`unexpected ${cmd}`);
          if (missing.has(args.filepath as string)) throw new Error(`IO Error: No such file or directory: '${args.filepath}'`);
          const page = args.page as number;
          const columns = (args.columnNames as string[]) ?? COLUMNS;
          const ids = Array.from({ length: Math.max(0, Math.min(100, ROWS - page * 100)) }, (_, i) => page * 100 + i + 1);
          const value = (c: string, id: number) => (c === "id" ? id : c === "price" ? id * 2 : `name ${id}`);
          return { columns, data: Object.fromEntries(columns.map((c) => [c, ids.map((id) => value(c, id))])), total_rows: ROWS, page, page_size: 100 };
        },
      },
    },
  };
}

const entry = (id: string, over: Partial<UnifiedTable> = {}): UnifiedTable => ({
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
  ...over,
});

const open = (table: UnifiedTable) => renderTableScreen(table);

const status = () => screen.getByTestId("table-status").textContent ?? "";
const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

beforeEach(() => {
  calls = [];
  missing = new Set();
  saveAnswer = null;
  fakeHost();
});

const pagesAsked = () => calls.filter((c) => c.cmd === "get_table_data").map((c) => c.args.page);

describe("table screen", () => {
  it("shows the first page, then serves the prefetched next page without asking the host again", async () => {
    open(entry("paging"));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100 of 1,050 rows \((<1|\d+)ms\)$/));
    expect(screen.getByText("Page 1 of 11")).toBeTruthy();
    await settle();
    expect(pagesAsked()).toEqual([0, 1]);
    expect(calls[0].args).toEqual({ filepath: "/data/paging.csv", page: 0, pageSize: 100, totalRows: ROWS, columnNames: COLUMNS });

    fireEvent.keyDown(window, { key: "]", ctrlKey: true });
    await waitFor(() => expect(status()).toMatch(/^Showing 101-200 of 1,050 rows/));
    await settle();
    expect(pagesAsked()).toEqual([0, 1, 2]); // only the new neighbour
    const firstRow = screen.getAllByRole("row")[1];
    expect(within(firstRow).getByRole("rowheader").textContent).toBe("101");
  });

  it("hides a column, asks for the rest, and copies the page with its header quoted like values", async () => {
    open(entry("columns"));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    fireEvent.click(screen.getByRole("button", { name: "Hide column price" }));
    await waitFor(() => expect(screen.queryByRole("columnheader", { name: /price/ })).toBeNull());
    await screen.findByText('Column "price" is now hidden');
    await waitFor(() => expect(calls.some((c) => c.cmd === "get_table_data" && (c.args.columnNames as string[]).join() === "id,name, full")).toBe(true));
    expect(screen.getByText("2 active")).toBeTruthy();

    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await screen.findByText("Copied 100 rows to clipboard");
    const copied = calls.find((c) => c.cmd === "clipboard.write_text")!.args.text as string;
    expect(copied.split("\n").slice(0, 2)).toEqual(['id,"name, full"', "1,name 1"]);
  });

  it("keeps at least one column: Deselect All leaves the first, and the last one shown cannot be hidden", async () => {
    open(entry("deselect"));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    fireEvent.keyDown(window, { key: "i", ctrlKey: true });
    // The schema lists each column with its type, as the page's values came from the engine.
    expect((await screen.findAllByRole("button", { pressed: true })).map((b) => b.textContent)).toEqual(["1idinteger", "2name, fulltext", "3priceinteger"]);
    fireEvent.click(await screen.findByRole("button", { name: "Deselect All" }));
    // The grid is behind the open dialog, so hidden from the accessibility tree.
    const headersShown = () => screen.getAllByRole("columnheader", { hidden: true }).map((h) => h.textContent?.trim());
    await waitFor(() => expect(headersShown()).toEqual(["#", "id"]));
    expect(screen.getByText("1 of 3 columns selected")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Select All" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Hide column id", hidden: true })).toBeNull();
    const only = screen.getByRole("button", { name: /^1\s*id\s*integer$/ });
    expect(only.hasAttribute("disabled")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Select All" }));
    await waitFor(() => expect(headersShown()).toEqual(["#", "id", "name, full", "price"]));
  });

  it("copies the page with Ctrl+C, unless text is selected or a field has focus", async () => {
    open(entry("keys"));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    const copies = () => calls.filter((c) => c.cmd === "clipboard.write_text").length;
    const field = document.body.appendChild(document.createElement("input"));
    fireEvent.keyDown(field, { key: "c", ctrlKey: true });
    const selected = document.body.appendChild(document.createElement("p"));
    selected.textContent = "chosen words";
    window.getSelection()!.selectAllChildren(selected);
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    expect(copies()).toBe(0);
    window.getSelection()!.removeAllRanges();
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await screen.findByText("Copied 100 rows to clipboard");
    expect(copies()).toBe(1);
    field.remove();
    selected.remove();
  });

  it("jumps to the last page by number", async () => {
    open(entry("jump"));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    fireEvent.click(screen.getByRole("button", { name: "Page 1" }));
    const input = await screen.findByPlaceholderText("1-11");
    fireEvent.change(input, { target: { value: "99" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect((input as HTMLInputElement).value).toBe(""); // out of range: cleared, still open
    fireEvent.change(input, { target: { value: "11" } });
    fireEvent.keyDown(input, { key: "Enter" });
    await waitFor(() => expect(status()).toMatch(/^Showing 1,001-1,050 of 1,050 rows/));
  });

  it("opens File Not Found when the file is gone", async () => {
    missing.add("/data/gone.csv");
    open(entry("gone"));
    await screen.findByText("File Not Found");
    expect(screen.getByText("/data/gone.csv")).toBeTruthy();
    expect(screen.getByText("Failed to load table data")).toBeTruthy();
    expect(status()).toBe("Error loading data");
    fireEvent.click(screen.getByRole("button", { name: "Back to Tables" }));
    await screen.findByText("landing");
  });

  it("says a refresh failed when the snapshot can no longer be read, and shows why in the grid", async () => {
    let snapshot: { columns: string[]; rows: Cell[][] } | null = { columns: ["a"], rows: [[1], [2]] };
    useDBStore.setState({ isInitialized: true, tablesData: { ...useDBStore.getState().tablesData, findByTableId: async () => snapshot } });
    open(entry("snap", { table_type: "table_data", filepath: null, column_names: JSON.stringify(["a"]), num_rows: 2 }));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-2 of 2 rows/));
    snapshot = null;
    fireEvent.keyDown(window, { key: "r", ctrlKey: true });
    await screen.findByText("Failed to refresh: Table data not found in database");
    expect(screen.queryByText("Table data refreshed")).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain("Table data not found in database");
  });

  it.each([
    ["cancelled", null, null],
    ["saved", "/home/u/out.csv", "CSV exported successfully"],
  ])("exports a query result with a safe file name in Downloads: %s", async (_, answer, notice) => {
    saveAnswer = answer;
    open(entry("result", { name: "Query Results - 12/15/2026, 3:04:05 PM" }));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await waitFor(() => expect(calls.some((c) => c.cmd === "dialog.save")).toBe(true));
    await settle();
    expect(calls.find((c) => c.cmd === "dialog.save")!.args.defaultPath).toBe("/home/u/Downloads/query_results___12_15_2026__3_04_05_pm.csv");
    const saved = calls.filter((c) => c.cmd === "save_table").map((c) => c.args);
    if (notice) {
      await screen.findByText(notice);
      expect(saved).toEqual([{ inputPath: "/data/result.csv", outputPath: answer }]);
    } else {
      expect(saved).toEqual([]);
    }
    expect(screen.queryByText(/Failed to export CSV/)).toBeNull();
  });

  it("offers Split only for CSV files and snapshots", async () => {
    open(entry("pq", { table_type: "local_parquet", filepath: "/data/pq.parquet" }));
    await waitFor(() => expect(status()).toMatch(/^Showing 1-100/));
    expect(screen.queryByRole("button", { name: "Split" })).toBeNull();
    expect(screen.getByRole("button", { name: "Export" })).toBeTruthy();
  });
});
