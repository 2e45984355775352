// Which page of which table, with which columns. Two requests for the same
// columns in another order are the same page: the text form sorts them.

export const PAGE_SIZE = 100;

export interface PageKey {
  /** Catalogue id, or the file path when the table has no id. */
  tableId: string;
  page: number;
  pageSize: number;
  columns: readonly string[];
}

const byCodeUnit = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function pageKeyText(key: PageKey): string {
  return JSON.stringify({ tableId: key.tableId, page: key.page, pageSize: key.pageSize, columns: [...key.columns].sort(byCodeUnit) });
}

export function pageCount(totalRows: number, pageSize = PAGE_SIZE): number {
  return Math.ceil(Math.max(0, totalRows) / pageSize);
}
