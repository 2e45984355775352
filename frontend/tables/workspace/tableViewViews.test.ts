import { describe, expect, it } from "vitest";
import type { TableData } from "../../host/tables";
import { PageCache, type PageFetch } from "./pageCache";
import { createTableViewStore, type ViewedTable } from "./tableView";

/** A host that answers every page at once, naming in each cell the view it was asked for. */
function answeringHost(total = 1000, unfiltered?: number) {
  const calls: PageFetch[] = [];
  const fetchPage = async (request: PageFetch): Promise<TableData> => {
    calls.push(request);
    const data: Record<string, string[]> = {};
    for (const c of request.columnNames) data[c] = [`${JSON.stringify(request.view ?? null)}@${request.page}`];
    return { columns: request.columnNames, data, total_rows: total, unfiltered_rows: unfiltered, page: request.page, page_size: request.pageSize };
  };
  return { calls, fetchPage };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const fileTable: ViewedTable = { id: "t1", isSnapshot: false, filepath: "/data/t1.csv", columns: ["a", "b"], numRows: 3_000_000 };
const chatTable: ViewedTable = { id: "s1", isSnapshot: true, filepath: null, columns: ["city", "n"], numRows: 3 };
const snapshot = { columns: ["city", "n"], rows: [["Bern", 1], ["Zürich, ZH", 2], ["Basel", null]] };

function setUp(host = answeringHost()) {
  const cache = new PageCache({ fetchPage: host.fetchPage });
  let reads = 0;
  const store = createTableViewStore({
    cache,
    readSnapshot: async () => {
      reads++;
      return snapshot;
    },
  });
  return { store, host, cache, reads: () => reads };
}

describe("pages of a table in a view", () => {
  it("asks the engine for the view's pages, kept apart from the plain table's", async () => {
    const { store, host } = setUp();
    await store.getState().showPage(fileTable, 0);
    store.getState().setTableView("t1", { sort: [{ column: "b", direction: "desc" }] });
    await store.getState().showPage(fileTable);
    await settle();
    const sorted = host.calls.filter((c) => c.view);
    expect(sorted[0]).toMatchObject({ filepath: "/data/t1.csv", page: 0, view: { sort: [{ column: "b", direction: "desc" }] }, totalRows: 3_000_000 });
    expect(store.getState().tableDataByTable.t1.data.a[0]).toBe('{"sort":[{"column":"b","direction":"desc"}]}@0');
    // Back to no view: the plain first page comes from the cache, not from the sorted answers.
    store.getState().setTableView("t1", {});
    const before = host.calls.length;
    await store.getState().showPage(fileTable);
    expect(host.calls.length).toBe(before);
    expect(store.getState().tableDataByTable.t1.data.a[0]).toBe("null@0");
  });

  it("a new view starts at its first page", async () => {
    const { store } = setUp();
    await store.getState().showPage(fileTable, 7);
    store.getState().setTableView("t1", { filters: [{ column: "a", op: "gt", value: "10" }] });
    expect(store.getState().currentPageByTable.t1).toBe(0);
  });

  it("does not pass the catalogue's count when the view drops rows, and keeps the filtered count", async () => {
    const { store, host } = setUp(answeringHost(12_345, 3_000_000));
    store.getState().setTableView("t1", { condition: " a > 1 " });
    await store.getState().showPage(fileTable);
    expect(host.calls[0].totalRows).toBeUndefined();
    expect(host.calls[0].view).toEqual({ condition: "a > 1" });
    expect(store.getState().tableDataByTable.t1).toMatchObject({ total_rows: 12_345, unfiltered_rows: 3_000_000 });
  });

  it("a chat table in a view is computed by the engine over its rows, sent as CSV once made", async () => {
    const { store, host, reads } = setUp();
    await store.getState().showPage(chatTable, 0);
    expect(host.calls).toEqual([]); // no view: cut from the record
    store.getState().setTableView("s1", { sort: [{ column: "n", direction: "asc" }] });
    await store.getState().showPage(chatTable);
    await store.getState().showPage(chatTable, 0, { refresh: true });
    expect(host.calls[0]).toMatchObject({ csvData: 'city,n\r\nBern,1\r\n"Zürich, ZH",2\r\nBasel,', view: { sort: [{ column: "n", direction: "asc" }] } });
    expect(host.calls[0].filepath).toBeUndefined();
    expect(host.calls[1].csvData).toBe(host.calls[0].csvData);
    expect(reads()).toBe(3);
  });
});
