// The app's one page cache and table view, bound to the host and the database.
import { useStore } from "zustand";
import { tables } from "../../host/tables";
import { NOT_INITIALIZED } from "../../store/sqlDatabase";
import { useDBStore } from "../../store/useDBStore";
import { PageCache } from "./pageCache";
import { createTableViewStore, type TableViewState } from "./tableView";
import type { CellValue } from "../../host/tables";

export const TABLE_DATA_NOT_FOUND = "Table data not found in database";

export const pageCache = new PageCache({ fetchPage: (request) => tables.getTableData(request) });

export const tableViewStore = createTableViewStore({
  cache: pageCache,
  async readSnapshot(tableId) {
    if (!useDBStore.getState().isInitialized) throw new Error(NOT_INITIALIZED);
    const snapshot = await useDBStore.getState().tablesData.findByTableId(tableId);
    if (!snapshot) throw new Error(TABLE_DATA_NOT_FOUND);
    return { columns: snapshot.columns, rows: snapshot.rows as CellValue[][] };
  },
});

export function useTableView<T>(select: (state: TableViewState) => T): T {
  return useStore(tableViewStore, select);
}
