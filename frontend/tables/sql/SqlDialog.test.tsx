// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useChatStore } from "../../store/useChatStore";
import { useDataStore } from "../../store/useDataStore";
import type { UnifiedTable } from "../../store/types";

const executeSql = vi.fn();
const generateSql = vi.fn();

vi.mock("./appDeps", () => ({
  appRunQueryDeps: {
    isDatabaseReady: () => true,
    findTable: async (): Promise<Partial<UnifiedTable>> => ({ id: "table-1", table_type: "local_parquet", filepath: "/data/t.parquet" }),
    findSnapshot: async () => null,
    executeSql: (...args: unknown[]) => executeSql(...args),
    countRows: async () => 229,
  },
  appOpenResultDeps: {},
}));
vi.mock("../../agents/sql/generateSql", () => ({ generateSql: (...args: unknown[]) => generateSql(...args) }));

const { SqlDialog } = await import("./SqlDialog");

const schema = { tableId: "table-1", name: "t", columns: ["id", "code"], sampleRows: [[1, "a"], [2, "b"]] };

function open() {
  render(
    <MemoryRouter>
      <SqlDialog open onOpenChange={() => {}} tableSchema={schema} />
    </MemoryRouter>,
  );
}

// jsdom lays nothing out: give the result grid a window-sized box.
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

describe("SQL dialog", () => {
  const saveTransaction = vi.fn(async () => "transaction_1");
  beforeEach(() => {
    executeSql.mockReset().mockResolvedValue({ csvData: "id,code\n9007199254740993,00123\n", outputPath: null, executionTime: 1234.5 });
    generateSql.mockReset();
    saveTransaction.mockClear();
    useDataStore.setState({ saveTransaction });
    useChatStore.setState({ currentChatId: null, transactions: [] });
  });

  it("runs on Ctrl+Enter in the SQL field and records the host's text for the open chat", async () => {
    useChatStore.setState({ currentChatId: "chat-1" });
    open();
    const sql = screen.getByPlaceholderText("SELECT * FROM data WHERE...");
    fireEvent.change(sql, { target: { value: "SELECT * FROM data" } });
    fireEvent.keyDown(sql, { key: "Enter", ctrlKey: true });
    await screen.findByText("Results (1 row)");
    expect(screen.getByText("• 1.23s")).toBeTruthy();
    expect(executeSql).toHaveBeenCalledWith({ csvData: null, inputPath: "/data/t.parquet", sql: "SELECT * FROM data" });
    expect(saveTransaction).toHaveBeenCalledWith("chat-1", "table-1", "t", "SELECT * FROM data", ["id", "code"], [["9007199254740993", "00123"]], 1, null, 1234.5);
    expect(useChatStore.getState().transactions).toEqual([expect.objectContaining({ tableId: "table-1", resultRows: [["9007199254740993", "00123"]], rowCount: 1 })]);
  });

  it("opens with the focus in the query, not on the close button", async () => {
    open();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByPlaceholderText("SELECT * FROM data WHERE...")));
  });

  it("shows a one-column result in the grid", async () => {
    executeSql.mockResolvedValue({ csvData: "count_star()\n229\n", outputPath: null, executionTime: 2 });
    open();
    fireEvent.change(screen.getByPlaceholderText("SELECT * FROM data WHERE..."), { target: { value: "SELECT count(*) FROM data" } });
    fireEvent.click(screen.getByRole("button", { name: /Execute/ }));
    const grid = await screen.findByRole("grid", { name: "Query results" });
    expect(within(grid).getByRole("columnheader", { name: /count_star\(\)/ })).toBeTruthy();
    expect(within(grid).getAllByRole("gridcell").map((c) => c.textContent)).toEqual(["229"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("titles a result the host cut at 100 rows with its total", async () => {
    const csvData = ["n", ...Array.from({ length: 100 }, (_, i) => String(i))].join("\n");
    executeSql.mockResolvedValue({ csvData, outputPath: "/q/query_result_1.csv", executionTime: 2 });
    open();
    fireEvent.change(screen.getByPlaceholderText("SELECT * FROM data WHERE..."), { target: { value: "SELECT * FROM data" } });
    fireEvent.click(screen.getByRole("button", { name: /Execute/ }));
    expect((await screen.findByTestId("sql-results-title")).textContent).toMatch(/^Results \(229 rows - showing first 100\)/);
    expect(screen.getByText("Large Result Set Detected")).toBeTruthy();
  });

  it("records nothing with no chat open", async () => {
    open();
    fireEvent.change(screen.getByPlaceholderText("SELECT * FROM data WHERE..."), { target: { value: "SELECT 1" } });
    fireEvent.click(screen.getByRole("button", { name: /Execute/ }));
    await screen.findByText("Results (1 row)");
    expect(saveTransaction).not.toHaveBeenCalled();
  });

  it("sends no sample rows when the box is unticked, and fills the query the model wrote", async () => {
    generateSql.mockResolvedValue({ query: "SELECT count(*) FROM data" });
    open();
    fireEvent.click(screen.getByRole("checkbox"));
    const request = screen.getByPlaceholderText(/Show me the top 5 products/);
    fireEvent.change(request, { target: { value: "how many" } });
    fireEvent.keyDown(request, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect((screen.getByPlaceholderText("SELECT * FROM data WHERE...") as HTMLTextAreaElement).value).toBe("SELECT count(*) FROM data"));
    expect(generateSql).toHaveBeenCalledWith({ tableId: "table-1", name: "t", columns: ["id", "code"], sampleRows: undefined }, "how many", { dialect: undefined });
  });

  it("shows the host's error and builds the fix request from it", async () => {
    executeSql.mockRejectedValue(new Error('Binder Error: column "x" not found'));
    generateSql.mockResolvedValue({ query: "SELECT id FROM data" });
    open();
    fireEvent.change(screen.getByPlaceholderText(/Show me the top 5 products/), { target: { value: "ids" } });
    fireEvent.change(screen.getByPlaceholderText("SELECT * FROM data WHERE..."), { target: { value: "SELECT x FROM data" } });
    fireEvent.click(screen.getByRole("button", { name: /Execute/ }));
    await screen.findByText('Binder Error: column "x" not found');
    fireEvent.click(screen.getByRole("button", { name: /Fix with AI/ }));
    await waitFor(() => expect(generateSql).toHaveBeenCalled());
    expect(generateSql.mock.calls[0][1]).toBe('ids\nPrevious query failed with error: Binder Error: column "x" not found\nPlease fix this query.');
  });
});
