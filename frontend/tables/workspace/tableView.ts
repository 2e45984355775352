// What the table screen shows for each table: its current page, the visible
// columns, its view (sort and filters), the page data and how long it took.
// Pages of file tables, and of any table in a view, come through the page
// cache from the engine; snapshot pages without a view are cut from the
// database record.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { TableData, TableSource, TableView } from "../../host/tables";
import { viewFilters, viewForEngine, viewKeyText } from "../grid/viewTypes";
import { toCsv } from "./csvText";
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
  /** The sheet of a workbook; omitted for the first sheet and for other files. */
  sheet?: string;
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
  /** Each table's sort and filters; absent for the table as it is. */
  tableViewById: Record<string, TableView>;
}

export interface TableViewActions {
  /** Shows a page (the current one when `page` is omitted), from the cache when it can. */
  showPage(table: ViewedTable, page?: number, options?: { refresh?: boolean }): Promise<void>;
  setSelectedColumns(tableId: string, columns: string[]): void;
  /** The visible columns: the chosen ones, else the catalogue's. */
  visibleColumns(table: ViewedTable): string[];
  /** A new sort or filter: the view starts again at its first page. */
  setTableView(tableId: string, view: TableView): void;
  /** The table as the engine's commands name it: its file, or a chat table's rows as CSV. */
  sourceOf(table: ViewedTable): Promise<TableSource>;
  /** A page of the table's view for reading (copying cells across pages), without showing it; cached like any page. */
  readPage(table: ViewedTable, page: number): Promise<TableData>;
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

    // A chat table's rows as CSV text, made once per table and record: every page of a view sends the same text.
    const snapshotCsv = new Map<string, { snapshot: Snapshot; csv: string }>();
    const snapshotSource = async (tableId: string): Promise<TableSource> => {
      const snapshot = await deps.readSnapshot(tableId);
      const known = snapshotCsv.get(tableId);
      if (known && known.snapshot === snapshot) return { csvData: known.csv };
      const csv = toCsv(snapshot.columns, snapshot.rows, { lineEnd: "\r\n" });
      snapshotCsv.set(tableId, { snapshot, csv });
      return { csvData: csv };
    };
    // A file is named at once, so a page of a file is asked for in the same turn as the click (no await before it).
    const sourceNow = (table: ViewedTable): TableSource | Promise<TableSource> => {
      if (table.isSnapshot) return snapshotSource(table.id);
      if (!table.filepath) throw new Error("No file path available");
      return table.sheet === undefined ? { filepath: table.filepath } : { filepath: table.filepath, sheet: table.sheet };
    };
    const sourceOf = async (table: ViewedTable): Promise<TableSource> => sourceNow(table);

    /** A page of the table in its current view: the cache key, the view for the engine, and where to read it. */
    const pageOfView = (table: ViewedTable, page: number) => {
      const tableView = get().tableViewById[table.id];
      const engineView = viewForEngine(tableView);
      const key: PageKey = { tableId: table.id, page, pageSize: PAGE_SIZE, columns: get().visibleColumns(table), view: viewKeyText(tableView) };
      // A count known from the catalogue saves the engine a count, unless the view drops rows.
      const totalRows = table.numRows > 0 && !viewFilters(engineView) ? table.numRows : undefined;
      const fetchSource = (): FetchSource | Promise<FetchSource> => {
        const where = sourceNow(table);
        // A workbook's sheet goes with every page request; each sheet is an entry of its own, so keys differ anyway.
        const extra = { totalRows, view: engineView, ...(table.sheet !== undefined ? { sheet: table.sheet } : {}) };
        return where instanceof Promise ? where.then((w) => ({ ...w, ...extra })) : { ...where, ...extra };
      };
      return { key, engineView, fetchSource };
    };

    return {
      currentPageByTable: {},
      selectedColumnsByTable: {},
      tableDataByTable: {},
      viewByTable: {},
      tableViewById: {},

      setTableView(tableId, view) {
        set((s) => ({ tableViewById: { ...s.tableViewById, [tableId]: view }, currentPageByTable: { ...s.currentPageByTable, [tableId]: 0 } }));
      },

      sourceOf: (table) => sourceOf(table),

      async readPage(table, page) {
        const { key, engineView, fetchSource } = pageOfView(table, page);
        if (table.isSnapshot && !engineView) return snapshotPage(await deps.readSnapshot(table.id), page, get().selectedColumnsByTable[table.id]);
        return cache.get(key) ?? cache.fetch(key, "high", await fetchSource());
      },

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
        const { key, engineView, fetchSource } = pageOfView(table, page);
        const keyText = pageKeyText(key);
        patchView(table.id, { wantedKey: keyText });

        // The error goes in the grid; a refresh also hands it to its caller, which words it for the user.
        const failed = (error: unknown) => {
          if (isWanted(table.id, keyText)) patchView(table.id, { loading: false, error: messageOf(error) });
          if (options.refresh) throw error;
        };

        if (table.isSnapshot && !engineView) {
          patchView(table.id, { loading: true, error: null });
          try {
            const snapshot = await deps.readSnapshot(table.id);
            if (isWanted(table.id, keyText)) showData(table.id, snapshotPage(snapshot, page, get().selectedColumnsByTable[table.id]), started);
          } catch (error) {
            failed(error);
          }
          return;
        }

        let data: TableData;
        let source: FetchSource;
        try {
          // A cached page is shown at once, before anything is awaited.
          const hit = options.refresh ? null : cache.get(key);
          if (hit) {
            data = hit;
            showData(table.id, hit, started);
            const pending = fetchSource();
            source = pending instanceof Promise ? await pending : pending;
          } else {
            patchView(table.id, { loading: true, error: null });
            const pending = fetchSource();
            source = pending instanceof Promise ? await pending : pending;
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
