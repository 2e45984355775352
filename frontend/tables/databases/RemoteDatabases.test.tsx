// @vitest-environment jsdom
// The remote table screen and the connect dialog over a fake host: pages by
// number with the server's summary, a count on request, Last going to the
// end; a connection tested, saved (its password to the keyring command only)
// and browsed.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { UnifiedTable } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import type { SqlDatabase } from "../../store/sqlDatabase";
import { renderTableScreen } from "../screen/testing/renderTableScreen";
import { ConnectDatabaseDialog } from "./ConnectDatabaseDialog";

const ROWS = 1234;
// The server's estimate, too high (rows were deleted since the table was last analysed).
const ESTIMATE = 1500;
let calls: { cmd: string; args: Record<string, unknown> }[] = [];
let executed: { query: string; values: unknown[] }[] = [];
let clipboardText: string | null = null;

const record = { id: "db-1", name: "Sales", type: "postgresql;sslmode=require", host: "pg.local", port: 5432, database_name: "sales", username: "reader" };

function fakeHost() {
  window.webkit = {
    messageHandlers: {
      gridwren: {
        async postMessage(message: unknown) {
          const { cmd, args } = message as { cmd: string; args: Record<string, unknown> };
          calls.push({ cmd, args });
          if (cmd === "remote_test_connection") return { serverVersion: "15.8", tls: true, user: "reader" };
          if (cmd === "remote_save_password" || cmd === "remote_remove_connection") return null;
          if (cmd === "path.resolve_directory") return `/home/u/Downloads/${args.path}`;
          if (cmd === "dialog.save") return `/home/u/Downloads/big.${(args.filters as { extensions: string[] }[])[0].extensions[0]}`;
          if (cmd === "clipboard.write_text") {
            clipboardText = args.text as string;
            return null;
          }
          if (cmd === "remote_export_table") return { outputPath: args.outputPath, rows: 1234, bytes: 9999 };
          if (cmd === "remote_list_tables") return [{ schema: "public", name: "big", kind: "table", estimated_rows: 1000000 }];
          if (cmd !== "remote_get_table_data") throw new Error(`unexpected ${cmd}`);
          const page = args.page as number;
          const ids = Array.from({ length: Math.max(0, Math.min(100, ROWS - page * 100)) }, (_, i) => page * 100 + i + 1);
          // As the host answers: the estimate until a count is asked, a short page or an empty one past the start.
          const exact = args.exactCount === true || (ids.length > 0 && ids.length < 100) || (ids.length === 0 && page > 0);
          const total = exact ? ROWS : ESTIMATE;
          const first = page * 100 + 1;
          return {
            columns: ["id", "name"],
            column_types: [
              { name: "id", type: "bigint", kind: "number" },
              { name: "name", type: "text", kind: "text" },
            ],
            data: { id: ids, name: ids.map((i) => `name ${i}`) },
            total_rows: total,
            total_is_exact: exact,
            page,
            page_size: 100,
            paging: "keyset",
            paging_details: null,
            summary: ids.length === 0 ? `Showing 0 of ${total} rows` : `Showing ${first}-${first + ids.length - 1} of ${exact ? "" : "about "}${total.toLocaleString("en-US")} rows`,
          };
        },
      },
    },
  };
}

const fakeDb: SqlDatabase = {
  async select<T>(query: string) {
    return (query.includes("FROM databases") ? [record] : []) as T[];
  },
  async execute(query: string, values: readonly unknown[] = []) {
    executed.push({ query, values: [...values] });
    return { rowsAffected: 1, lastInsertId: 1 };
  },
  async close() {
    return true;
  },
};

const entry: UnifiedTable = {
  id: "table-1-remote",
  name: "public.big",
  table_type: "remote_database",
  database_id: "db-1",
  column_names: null,
  num_rows: 1000000,
  created_at: 0,
  updated_at: 0,
  filepath: null,
  filesize: null,
  modified_at: null,
} as UnifiedTable;

const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));
const asked = () => calls.filter((c) => c.cmd === "remote_get_table_data").map((c) => [c.args.page, c.args.exactCount]);

beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 1280 });
});

beforeEach(() => {
  calls = [];
  executed = [];
  clipboardText = null;
  fakeHost();
  useDBStore.setState({ db: fakeDb, isInitialized: true });
});

describe("remote table screen", () => {
  it("pages through the server's table and counts on request", async () => {
    renderTableScreen(entry);
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1-100 of about 1,500 rows"));
    const call = calls.find((c) => c.cmd === "remote_get_table_data")!;
    expect(call.args).toMatchObject({
      connection: { id: "db-1", host: "pg.local", port: 5432, database: "sales", user: "reader", tlsMode: "require" },
      schema: "public",
      table: "big",
      pageSize: 100,
    });
    fireEvent.click(screen.getByText("Next"));
    await waitFor(() => expect(screen.getByTestId("page-count").textContent).toBe("Page 2 of 15"));
    // A column hidden from the grid stays hidden across pages until all are shown again.
    fireEvent.click(screen.getByRole("button", { name: "Hide column name" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Hide column name" })).toBeNull());
    expect(screen.queryByRole("button", { name: "Hide column id" })).toBeNull(); // the last column stays
    fireEvent.click(screen.getByText("Show all columns"));
    await waitFor(() => expect(screen.getByRole("button", { name: "Hide column name" })).toBeTruthy());
    // Last by the estimate is past the real end: the view lands on the real last page.
    fireEvent.click(screen.getByText("Last"));
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1201-1234 of 1,234 rows"));
    expect(screen.getByTestId("page-count").textContent).toBe("Page 13 of 13");
    await settle();
    expect(asked()).toEqual([
      [0, false],
      [1, false],
      [14, false],
      [12, false],
    ]);
  });

  it("counts the rows when asked, and keeps counting on later pages", async () => {
    renderTableScreen(entry);
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1-100 of about 1,500 rows"));
    fireEvent.click(screen.getByText("Count rows"));
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1-100 of 1,234 rows"));
    fireEvent.click(screen.getByText("Next"));
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 101-200 of 1,234 rows"));
    expect(asked()).toEqual([
      [0, false],
      [0, true],
      [1, true],
    ]);
  });
});

const openRemoteTable = () => renderTableScreen(entry);
const cell = (pageRow: number, column: number) => within(screen.getAllByRole("row")[pageRow + 1]).getAllByRole("gridcell")[column];

describe("remote table copy", () => {
  it("copies the page on screen as CSV, the columns as the grid shows them", async () => {
    openRemoteTable();
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1-100 of about 1,500 rows"));
    fireEvent.click(screen.getByText("Next"));
    await waitFor(() => expect(screen.getByTestId("page-count").textContent).toBe("Page 2 of 15"));
    fireEvent.click(screen.getByRole("button", { name: "Hide column id" }));
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await waitFor(() => expect(clipboardText).not.toBeNull());
    const lines = clipboardText!.trimEnd().split(/\r?\n/);
    expect(lines).toHaveLength(101);
    expect(lines[0]).toBe("name");
    expect(lines[1]).toBe("name 101");
    expect(lines[100]).toBe("name 200");
  });

  it("copies selected cells as tab-separated text, reading the pages the range spans from the server", async () => {
    openRemoteTable();
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toBe("Showing 1-100 of about 1,500 rows"));
    fireEvent.mouseDown(cell(3, 0), { button: 0 });
    fireEvent.mouseDown(cell(4, 1), { button: 0, shiftKey: true });
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await waitFor(() => expect(clipboardText).toBe("4\tname 4\n5\tname 5"));
    // Shift+Page Down carries the range onto the next page, which is read from the server.
    fireEvent.keyDown(screen.getByRole("grid"), { key: "PageDown", shiftKey: true });
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toContain("Showing 101-200"));
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await waitFor(() => expect(clipboardText?.split("\n")).toHaveLength(102));
    // The first page is read from the server again: the screen shows the second.
    expect(clipboardText?.split("\n")[0]).toBe("4\tname 4");
    expect(clipboardText?.split("\n").at(-1)).toBe("105\tname 105");
    // Escape lets go of the selection: Copy takes the page again.
    fireEvent.keyDown(screen.getByRole("grid"), { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await waitFor(() => expect(clipboardText?.startsWith("id,name")).toBe(true));
  });
});

describe("remote table export", () => {
  it("streams the table to the chosen file through the host, under an id it can be stopped by", async () => {
    renderTableScreen(entry);
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toContain("Showing 1-100"));
    fireEvent.click(screen.getByText("Export CSV"));
    await waitFor(() => expect(calls.some((c) => c.cmd === "remote_export_table")).toBe(true));
    expect(calls.find((c) => c.cmd === "dialog.save")!.args.defaultPath).toBe("/home/u/Downloads/public.big.csv");
    const exported = calls.find((c) => c.cmd === "remote_export_table")!.args;
    expect(exported).toMatchObject({ schema: "public", table: "big", outputPath: "/home/u/Downloads/big.csv" });
    expect(exported.exportId).toMatch(/^export-\d+-/);
    expect(exported.format).toBe("csv");
    await waitFor(() => expect(screen.getByText("Export CSV")).toBeTruthy());
  });

  it("exports to Parquet through the same streamed command, offering a .parquet file", async () => {
    openRemoteTable();
    await waitFor(() => expect(screen.getByTestId("remote-summary").textContent).toContain("Showing 1-100"));
    fireEvent.click(screen.getByText("Export Parquet"));
    await waitFor(() => expect(calls.some((c) => c.cmd === "remote_export_table")).toBe(true));
    const save = calls.find((c) => c.cmd === "dialog.save")!.args;
    expect(save.defaultPath).toBe("/home/u/Downloads/public.big.parquet");
    expect(save.filters).toEqual([{ name: "Parquet File", extensions: ["parquet"] }]);
    const exported = calls.find((c) => c.cmd === "remote_export_table")!.args;
    expect(exported).toMatchObject({ schema: "public", table: "big", outputPath: "/home/u/Downloads/big.parquet", format: "parquet" });
    expect(exported.exportId).toMatch(/^export-\d+-/);
    await waitFor(() => expect(screen.getByText("Export Parquet")).toBeTruthy());
  });
});

describe("connect dialog", () => {
  it("tests, saves with the password only in the keyring command, then lists the tables", async () => {
    render(
      <MemoryRouter>
        <ConnectDatabaseDialog open onOpenChange={() => {}} />
      </MemoryRouter>,
    );
    const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
    type("Host", "pg.local");
    type("Database", "sales");
    type("User", "reader");
    type("Password (empty for none)", "pw-9731");
    fireEvent.change(screen.getByLabelText("TLS"), { target: { value: "verify-full" } });
    fireEvent.click(screen.getByText("Test connection"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Connected to PostgreSQL 15.8 as reader over TLS"));
    expect(calls[0]).toEqual({
      cmd: "remote_test_connection",
      args: { connection: { id: "", host: "pg.local", port: 5432, database: "sales", user: "reader", tlsMode: "verify-full" }, password: "pw-9731" },
    });

    fireEvent.click(screen.getByText("Save and connect"));
    await waitFor(() => expect(screen.getByText("big")).toBeTruthy());
    expect(screen.getByText("about 1,000,000 rows")).toBeTruthy();
    const saved = calls.find((c) => c.cmd === "remote_save_password")!;
    expect(saved.args.password).toBe("pw-9731");
    // The record went to the database without it.
    expect(JSON.stringify(executed)).not.toContain("pw-9731");
    expect(executed[0].values).toContain("postgresql;sslmode=verify-full");
    // Listing the tables sends no password: the host reads the keyring.
    expect(calls.find((c) => c.cmd === "remote_list_tables")!.args).toEqual({
      connection: { id: saved.args.databaseId, host: "pg.local", port: 5432, database: "sales", user: "reader", tlsMode: "verify-full" },
    });
  });

  it("edits a saved connection keeping its password, and removes one with its password", async () => {
    render(
      <MemoryRouter>
        <ConnectDatabaseDialog open onOpenChange={() => {}} />
      </MemoryRouter>,
    );
    await waitFor(() => expect(screen.getByText("Edit")).toBeTruthy());
    fireEvent.click(screen.getByText("Edit"));
    expect((screen.getByLabelText("Host") as HTMLInputElement).value).toBe("pg.local");
    expect((screen.getByLabelText("TLS") as HTMLSelectElement).value).toBe("require");
    fireEvent.change(screen.getByLabelText("Port"), { target: { value: "6543" } });
    fireEvent.click(screen.getByText("Save changes"));
    await waitFor(() => expect(executed.some((e) => e.query.startsWith("UPDATE databases"))).toBe(true));
    const update = executed.find((e) => e.query.startsWith("UPDATE databases"))!;
    expect(update.values).toContain(6543);
    expect(update.values).toContain("db-1");
    // The password field was left empty: the stored one stays.
    expect(calls.some((c) => c.cmd === "remote_save_password")).toBe(false);
    await waitFor(() => expect(screen.getByText("big")).toBeTruthy());
  });

  it("removes a connection: its password in the keyring, its record and its tables", async () => {
    render(
      <MemoryRouter>
        <ConnectDatabaseDialog open onOpenChange={() => {}} />
      </MemoryRouter>,
    );
    await waitFor(() => expect(screen.getByText("Remove")).toBeTruthy());
    fireEvent.click(screen.getByText("Remove"));
    await waitFor(() => expect(executed.some((e) => e.query.startsWith("DELETE FROM databases"))).toBe(true));
    expect(calls.find((c) => c.cmd === "remote_remove_connection")!.args).toEqual({ databaseId: "db-1" });
    expect(executed.map((e) => e.query.split(" WHERE")[0])).toEqual(["DELETE FROM logical_tables", "DELETE FROM databases"]);
  });
});
