// Which page of which table, with which columns, in which view. Two requests
// for the same columns in another order are the same page: the text form sorts
// them. Each sort or filter is a table of its own: its pages never mix with
// the plain table's.

export const PAGE_SIZE = 100;

export interface PageKey {
  /** Catalogue id, or the file path when the table has no id. */
  tableId: string;
  page: number;
  pageSize: number;
  columns: readonly string[];
  /** The view's key text (sort, filters, condition); empty or absent for the table as it is. */
  view?: string;
}

const byCodeUnit = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function pageKeyText(key: PageKey): string {
  const base = { tableId: key.tableId, page: key.page, pageSize: key.pageSize, columns: [...key.columns].sort(byCodeUnit) };
  return JSON.stringify(key.view ? { ...base, view: key.view } : base);
}

export function pageCount(totalRows: number, pageSize = PAGE_SIZE): number {
  return Math.ceil(Math.max(0, totalRows) / pageSize);
}
