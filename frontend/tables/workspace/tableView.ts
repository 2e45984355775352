// What the table screen shows for each table: its current page, the visible
// columns, the page data and how long it took. Pages of file tables come
// through the page cache; snapshot pages are cut from the database record.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { TableData } from "../../host/tables";
import { PageCache, type FetchSource } from "./pageCache";
import { PAGE_SIZE, pageCount, pageKeyText, type PageKey } from "./pageKey";
import { snapshotPage, type Snapshot } from "./snapshotPage";

/** The table being shown, as the screen knows it from the catalogue. */
export interface ViewedTable {
  id: string;
  /** "table_data" tables are read from the database; every other kind from its file. */
  isSnapshot: boolean;
  filepath: string | null;
  /** The catalogue's column names; empty when unknown. */
  columns: readonly string[];
  /** The catalogue's row count; 0 when unknown. */
  numRows: number;
}

export interface PageView {
  /** The page the screen asks for; a result for any other key is not shown. */
  wantedKey: string | null;
  loading: boolean;
  error: string | null;
  loadTimeMs: number | null;
}

export interface TableViewFields {
  currentPageByTable: Record<string, number>;
  selectedColumnsByTable: Record<string, string[]>;
  tableDataByTable: Record<string, TableData>;
  viewByTable: Record<string, PageView>;
}

export interface TableViewActions {
  /** Shows a page (the current one when `page` is omitted), from the cache when it can. */
  showPage(table: ViewedTable, page?: number, options?: { refresh?: boolean }): Promise<void>;
  setSelectedColumns(tableId: string, columns: string[]): void;
  /** The visible columns: the chosen ones, else the catalogue's. */
  visibleColumns(table: ViewedTable): string[];
}

export type TableViewState = TableViewFields & TableViewActions;

export interface TableViewDeps {
  cache: PageCache;
  readSnapshot(tableId: string): Promise<Snapshot>;
  now?: () => number;
}

const emptyView: PageView = { wantedKey: null, loading: false, error: null, loadTimeMs: null };

export function createTableViewStore(deps: TableViewDeps): StoreApi<TableViewState> {
  const now = deps.now ?? (() => performance.now());
  const { cache } = deps;

  return createStore<TableViewState>()((set, get) => {
    const patchView = (tableId: string, changes: Partial<PageView>) =>
      set((s) => ({ viewByTable: { ...s.viewByTable, [tableId]: { ...(s.viewByTable[tableId] ?? emptyView), ...changes } } }));
    const isWanted = (tableId: string, keyText: string) => get().viewByTable[tableId]?.wantedKey === keyText;
    const showData = (tableId: string, data: TableData, started: number) => {
      set((s) => ({ tableDataByTable: { ...s.tableDataByTable, [tableId]: data } }));
      patchView(tableId, { loading: false, error: null, loadTimeMs: now() - started });
    };

    const prefetchNeighbours = (key: PageKey, source: FetchSource, total: number) => {
      const pages = pageCount(total);
      const neighbours = [key.page + 1, key.page - 1].filter((p) => p >= 0 && p < pages);
      for (const page of neighbours) {
        const next = { ...key, page };
        if (!cache.has(next)) cache.fetch(next, "low", source).catch(() => {}); // its own visit will report
      }
    };

    return {
      currentPageByTable: {},
      selectedColumnsByTable: {},
      tableDataByTable: {},
      viewByTable: {},

      visibleColumns(table) {
        const chosen = get().selectedColumnsByTable[table.id];
        return chosen && chosen.length > 0 ? [...chosen] : [...table.columns];
      },

      setSelectedColumns(tableId, columns) {
        set((s) => ({ selectedColumnsByTable: { ...s.selectedColumnsByTable, [tableId]: [...columns] } }));
      },

      async showPage(table, requested, options = {}) {
        const page = requested ?? get().currentPageByTable[table.id] ?? 0;
        set((s) => ({ currentPageByTable: { ...s.currentPageByTable, [table.id]: page } }));
        const started = now();
        const columns = get().visibleColumns(table);
        const key: PageKey = { tableId: table.id, page, pageSize: PAGE_SIZE, columns };
        const keyText = pageKeyText(key);
        patchView(table.id, { wantedKey: keyText });

        // The error goes in the grid; a refresh also hands it to its caller, which words it for the user.
        const failed = (error: unknown) => {
          if (isWanted(table.id, keyText)) patchView(table.id, { loading: false, error: messageOf(error) });
          if (options.refresh) throw error;
        };

        if (table.isSnapshot) {
          patchView(table.id, { loading: true, error: null });
          try {
            const snapshot = await deps.readSnapshot(table.id);
            if (isWanted(table.id, keyText)) showData(table.id, snapshotPage(snapshot, page, get().selectedColumnsByTable[table.id]), started);
          } catch (error) {
            failed(error);
          }
          return;
        }

        if (!table.filepath) return failed(new Error("No file path available"));
        const source: FetchSource = { filepath: table.filepath, totalRows: table.numRows > 0 ? table.numRows : undefined };
        let data: TableData;
        try {
          const hit = options.refresh ? null : cache.get(key);
          if (hit) {
            data = hit;
            showData(table.id, hit, started);
          } else {
            patchView(table.id, { loading: true, error: null });
            data = options.refresh ? await cache.refetch(key, source) : await cache.fetch(key, "high", source);
            if (!isWanted(table.id, keyText)) return;
            showData(table.id, data, started);
          }
        } catch (error) {
          return failed(error);
        }
        prefetchNeighbours(key, source, data.total_rows ?? table.numRows);
      },
    };
  });
}

export function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Texts of a failed read that mean the file is gone. */
export function isMissingFileError(message: string): boolean {
  const text = message.toLowerCase();
  return ["no such file", "does not exist", "not found", "cannot find"].some((needle) => text.includes(needle));
}
