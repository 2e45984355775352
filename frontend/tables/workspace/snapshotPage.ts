// A page of a table held in the database (a chat snapshot), cut out in memory.
import type { CellValue, TableData } from "../../host/tables";
import { PAGE_SIZE } from "./pageKey";

export interface Snapshot {
  columns: string[];
  rows: CellValue[][];
}

/** Visible columns are the selected ones that exist in the snapshot, or all when none are selected. */
export function snapshotPage(snapshot: Snapshot, page: number, selected: readonly string[] | undefined, pageSize = PAGE_SIZE): TableData {
  const chosen = selected && selected.length > 0 ? selected.filter((c) => snapshot.columns.includes(c)) : snapshot.columns;
  const rows = snapshot.rows.slice(page * pageSize, page * pageSize + pageSize);
  const data: Record<string, CellValue[]> = {};
  for (const column of chosen) {
    const at = snapshot.columns.indexOf(column);
    data[column] = rows.map((row) => row[at] ?? null);
  }
  return { columns: [...chosen], data, total_rows: snapshot.rows.length, page, page_size: pageSize };
}
