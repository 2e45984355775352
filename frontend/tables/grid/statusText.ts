// The table screen's status line.
const grouped = (n: number) => n.toLocaleString("en-US");

export interface StatusInput {
  loading: boolean;
  error: boolean;
  /** The view's page (0-based) and its size. */
  page: number;
  pageSize: number;
  /** Rows on the page shown. */
  shownRows: number;
  /** Rows in the view (after filters). */
  totalRows: number;
  /** The table's own row count when the view filters; undefined when it does not. */
  unfilteredRows?: number;
  /** Already worded ("12ms"); left out when null. */
  loadTime: string | null;
}

/** "Showing 1-100 of 12,345 rows (filtered from 3,000,000)"; an unfiltered view adds the load time: "(12ms)". */
export function statusText(s: StatusInput): string {
  if (s.loading) return "Loading...";
  if (s.error) return "Error loading data";
  const first = s.shownRows > 0 ? s.page * s.pageSize + 1 : 0;
  const last = s.shownRows > 0 ? s.page * s.pageSize + s.shownRows : 0;
  const filtered = s.unfilteredRows !== undefined ? ` (filtered from ${grouped(s.unfilteredRows)})` : "";
  const time = s.loadTime && !filtered ? ` (${s.loadTime})` : "";
  return `Showing ${grouped(first)}-${grouped(last)} of ${grouped(s.totalRows)} rows${filtered}${time}`;
}
