import { describe, expect, it } from "vitest";
import type { TableData } from "../../host/tables";
import { PageCache, type PageFetch } from "./pageCache";
import { pageKeyText, type PageKey } from "./pageKey";
import { createTableViewStore, type ViewedTable } from "./tableView";

/** A host whose page answers the test releases by hand, in any order. */
class FakeHost {
  calls: PageFetch[] = [];
  private pending: { request: PageFetch; resolve(d: TableData): void; reject(e: unknown): void }[] = [];

  fetchPage = (request: PageFetch) =>
    new Promise<TableData>((resolve, reject) => {
      this.calls.push(request);
      this.pending.push({ request, resolve, reject });
    });

  get inFlight(): PageFetch[] {
    return this.pending.map((p) => p.request);
  }

  async answer(page: number, total = 1000): Promise<void> {
    const at = this.pending.findIndex((p) => p.request.page === page);
    if (at < 0) throw new Error(`no fetch of page ${page} in flight`);
    const [p] = this.pending.splice(at, 1);
    p.resolve(pageOf(p.request, total));
    await settle();
  }

  async fail(page: number, message: string): Promise<void> {
    const at = this.pending.findIndex((p) => p.request.page === page);
    const [p] = this.pending.splice(at, 1);
    p.reject(new Error(message));
    await settle();
  }
}

const settle = () => new Promise((r) => setTimeout(r, 0));

function pageOf(request: PageFetch, total: number): TableData {
  const data: Record<string, number[]> = {};
  for (const c of request.columnNames) data[c] = [request.page * 100];
  return { columns: request.columnNames, data, total_rows: total, page: request.page, page_size: request.pageSize };
}

const key = (page: number, columns = ["a", "b"], tableId = "t1"): PageKey => ({ tableId, page, pageSize: 100, columns });
const source = { filepath: "/data/t1.csv", totalRows: 1000 };

describe("page cache keys", () => {
  it("shares one entry for the same columns in another order", () => {
    expect(pageKeyText(key(0, ["b", "a"]))).toBe(pageKeyText(key(0, ["a", "b"])));
    expect(pageKeyText(key(0, ["a"]))).not.toBe(pageKeyText(key(0, ["a", "b"])));
  });
});

describe("fetch queue", () => {
  it("asks the host for a page once and answers every waiter of it", async () => {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    const first = cache.fetch(key(3), "low", source);
    const second = cache.fetch(key(3, ["b", "a"]), "high", source);
    expect(host.calls).toHaveLength(1);
    expect(host.calls[0]).toEqual({ filepath: "/data/t1.csv", page: 3, pageSize: 100, totalRows: 1000, columnNames: ["a", "b"] });
    await host.answer(3);
    expect((await first).page).toBe(3);
    expect(await second).toBe(await first);
  });

  it("names a workbook's sheet in the request only when the source has one", async () => {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    void cache.fetch(key(1), "high", { filepath: "/data/b.xlsx", sheet: "Zweite" });
    expect(host.calls[0]).toEqual({ filepath: "/data/b.xlsx", page: 1, pageSize: 100, columnNames: ["a", "b"], sheet: "Zweite" });
    await host.answer(1);
    void cache.fetch(key(2), "high", { filepath: "/data/b.xlsx" });
    expect(host.calls[1]).toEqual({ filepath: "/data/b.xlsx", page: 2, pageSize: 100, columnNames: ["a", "b"] });
  });

  it("hands a failure to every waiter and goes on with the next request", async () => {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    const a = cache.fetch(key(1), "high", source);
    const b = cache.fetch(key(1), "high", source);
    a.catch(() => {});
    b.catch(() => {});
    const next = cache.fetch(key(2), "low", source);
    await host.fail(1, "No such file or directory");
    await expect(a).rejects.toThrow("No such file or directory");
    await expect(b).rejects.toThrow("No such file or directory");
    expect(host.inFlight.map((r) => r.page)).toEqual([2]);
    await host.answer(2);
    expect((await next).page).toBe(2);
    expect(cache.has(key(1))).toBe(false);
  });

  it("runs one fetch at a time, high before low, and promotes a queued low request asked for with high", async () => {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    void cache.fetch(key(0), "high", source); // in flight
    void cache.fetch(key(1), "low", source);
    void cache.fetch(key(2), "low", source);
    void cache.fetch(key(9), "high", source);
    void cache.fetch(key(2), "high", source); // promoted to the very front
    expect(host.inFlight.map((r) => r.page)).toEqual([0]);
    expect(cache.pending().map((q) => [q.key.page, q.priority])).toEqual([
      [2, "high"],
      [9, "high"],
      [0, "high"],
      [1, "low"],
    ]);
    const order: number[] = [];
    for (const page of [0, 2, 9, 1]) {
      expect(host.inFlight.map((r) => r.page)).toEqual([page]);
      order.push(page);
      await host.answer(page);
    }
    expect(order).toEqual([0, 2, 9, 1]);
    expect(cache.isFetching).toBe(false);
    expect(host.calls).toHaveLength(4);
  });

  it("omits the row count when the catalogue has none", async () => {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    void cache.fetch(key(0), "high", { filepath: "/x.parquet" });
    expect(host.calls[0]).not.toHaveProperty("totalRows");
  });
});

describe("LRU", () => {
  it("evicts the least recently viewed page when the 101st arrives", () => {
    const cache = new PageCache({ fetchPage: () => Promise.reject(new Error("unused")) });
    for (let p = 0; p < 100; p++) cache.set(key(p), pageOf({ filepath: "", page: p, pageSize: 100, columnNames: ["a"] }, 10000));
    expect(cache.get(key(0))).not.toBeNull(); // page 0 viewed again: page 1 is now the oldest
    cache.set(key(100), pageOf({ filepath: "", page: 100, pageSize: 100, columnNames: ["a"] }, 10000));
    expect(cache.size).toBe(100);
    expect(cache.has(key(1))).toBe(false);
    expect(cache.has(key(0))).toBe(true);
    expect(cache.lruOrder().at(-1)).toBe(pageKeyText(key(100)));
    expect(cache.lruOrder()[0]).toBe(pageKeyText(key(2)));
  });

  it("counts hits and misses", () => {
    const cache = new PageCache({ fetchPage: () => Promise.reject(new Error("unused")) });
    expect(cache.get(key(0))).toBeNull();
    cache.set(key(0), pageOf({ filepath: "", page: 0, pageSize: 100, columnNames: ["a", "b"] }, 10));
    cache.get(key(0, ["b", "a"]));
    cache.get(key(0));
    expect([cache.hits, cache.misses]).toEqual([2, 1]);
  });
});

describe("table view over the cache", () => {
  const table: ViewedTable = { id: "t1", isSnapshot: false, filepath: "/data/t1.csv", columns: ["a", "b"], numRows: 1000 };

  function setup() {
    const host = new FakeHost();
    const cache = new PageCache({ fetchPage: host.fetchPage });
    const store = createTableViewStore({ cache, readSnapshot: () => Promise.reject(new Error("unused")) });
    return { host, cache, store };
  }

  it("serves the next page from the cache once the prefetch has run, without a host call", async () => {
    const { host, cache, store } = setup();
    const shown = store.getState().showPage(table, 0);
    await host.answer(0);
    await shown;
    expect(host.inFlight.map((r) => r.page)).toEqual([1]); // only the next page: there is no page -1
    await host.answer(1);
    const callsBefore = host.calls.length;
    await store.getState().showPage(table, 1);
    expect(store.getState().tableDataByTable.t1.page).toBe(1);
    expect(store.getState().viewByTable.t1.loading).toBe(false);
    expect(cache.hits).toBe(1);
    // page 1's neighbours: page 2 is fetched, page 0 is cached already
    expect(host.calls.slice(callsBefore).map((r) => r.page)).toEqual([2]);
  });

  it("shows page 5 asked for while the prefetch of page 2 is in flight, once both have run", async () => {
    const { host, store } = setup();
    const first = store.getState().showPage(table, 1);
    await host.answer(1);
    await first; // prefetch of 2 in flight, 0 queued
    const five = store.getState().showPage(table, 5);
    expect(store.getState().viewByTable.t1.loading).toBe(true);
    await host.answer(2);
    expect(host.inFlight.map((r) => r.page)).toEqual([5]); // jumped ahead of the queued prefetch of page 0
    await host.answer(5);
    await five;
    expect(store.getState().tableDataByTable.t1.page).toBe(5);
    expect(store.getState().currentPageByTable.t1).toBe(5);
  });

  it("never replaces the page shown with a late answer for a page the user left", async () => {
    const { host, store } = setup();
    const slow = store.getState().showPage(table, 7); // in flight
    const other = store.getState().showPage({ ...table }, 3); // queued in front
    await host.answer(7);
    await slow;
    expect(store.getState().tableDataByTable.t1).toBeUndefined();
    await host.answer(3);
    await other;
    expect(store.getState().tableDataByTable.t1.page).toBe(3);
  });

  it("requests the remaining columns after a hide, and hits the earlier page when all are shown again", async () => {
    const { host, cache, store } = setup();
    const s = store.getState();
    const p = s.showPage(table, 0);
    await host.answer(0);
    await p;
    s.setSelectedColumns("t1", ["b"]);
    const hidden = s.showPage(table, 0);
    await host.answer(1); // the prefetch from the first visit runs first
    expect(host.inFlight[0].columnNames).toEqual(["b"]);
    await host.answer(0);
    await hidden;
    s.setSelectedColumns("t1", ["b", "a"]);
    const hitsBefore = cache.hits;
    await s.showPage(table, 0);
    expect(cache.hits).toBe(hitsBefore + 1);
    expect(store.getState().tableDataByTable.t1.columns).toEqual(["a", "b"]);
  });

  it("keeps the error of the page in the view", async () => {
    const { host, store } = setup();
    const p = store.getState().showPage(table, 0);
    await host.fail(0, "IO Error: No files found that match the pattern");
    await p;
    expect(store.getState().viewByTable.t1).toMatchObject({ loading: false, error: "IO Error: No files found that match the pattern" });
  });
});

describe("refreshing a page that fails", () => {
  const fileTable: ViewedTable = { id: "t1", isSnapshot: false, filepath: "/data/t1.csv", columns: ["a"], numRows: 10 };
  const cases: [string, ViewedTable, string][] = [
    ["a snapshot whose record is gone", { ...fileTable, isSnapshot: true, filepath: null }, "Table data not found in database"],
    ["a file table whose file is gone", fileTable, "IO Error: No such file or directory"],
    ["a file table without a file record", { ...fileTable, filepath: null }, "No file path available"],
  ];

  it.each(cases)("hands the failure of %s to the caller and shows it in the grid", async (_, table, message) => {
    const cache = new PageCache({ fetchPage: () => Promise.reject(new Error(message)) });
    const store = createTableViewStore({ cache, readSnapshot: () => Promise.reject(new Error(message)) });
    await expect(store.getState().showPage(table, 0, { refresh: true })).rejects.toThrow(message);
    expect(store.getState().viewByTable.t1).toMatchObject({ loading: false, error: message });
    // An ordinary visit keeps the error in the grid only.
    await expect(store.getState().showPage(table, 0)).resolves.toBeUndefined();
    expect(store.getState().viewByTable.t1.error).toBe(message);
  });
});
