// The shape of a table view as the table engine takes it: sort keys, per-column
// filters and one SQL condition. Pages, counts, search and profiles all follow it.

export type SortDirection = "asc" | "desc";

/** First key first. */
export interface SortKey {
  column: string;
  direction: SortDirection;
}

export type TextOp = "contains" | "equals" | "starts_with";
export type OrderedOp = "eq" | "ne" | "lt" | "le" | "gt" | "ge" | "between";
export type EmptyOp = "is_empty" | "is_not_empty";
export type FilterOp = TextOp | OrderedOp | EmptyOp;

export interface ColumnFilter {
  column: string;
  op: FilterOp;
  value?: string;
  /** The upper bound of "between". */
  value2?: string;
}

export interface TableView {
  sort?: SortKey[];
  filters?: ColumnFilter[];
  /** One SQL expression over the table's columns. */
  condition?: string;
}

/** The engine's type of a column, from `get_file_metadata`. */
export type EngineColumnType = "text" | "integer" | "decimal" | "boolean" | "date" | "timestamp" | "time" | "other";

/** A view that changes nothing is no view: the engine then answers from the plain pages. */
export function isEmptyView(view: TableView | undefined): boolean {
  return !view || ((view.sort?.length ?? 0) === 0 && (view.filters?.length ?? 0) === 0 && !view.condition?.trim());
}

/** Whether the view drops rows (as opposed to only ordering them). */
export function viewFilters(view: TableView | undefined): boolean {
  return !!view && ((view.filters?.length ?? 0) > 0 || !!view.condition?.trim());
}

/** The view in the form sent to the engine: empty parts left out; undefined when nothing is left. */
export function viewForEngine(view: TableView | undefined): TableView | undefined {
  if (isEmptyView(view) || !view) return undefined;
  const out: TableView = {};
  if (view.sort && view.sort.length > 0) out.sort = view.sort.map((k) => ({ ...k }));
  if (view.filters && view.filters.length > 0) out.filters = view.filters.map((f) => ({ ...f }));
  const condition = view.condition?.trim();
  if (condition) out.condition = condition;
  return out;
}

/** A stable text of a view, for cache keys: the same view always gives the same text. */
export function viewKeyText(view: TableView | undefined): string {
  const engine = viewForEngine(view);
  return engine ? JSON.stringify([engine.sort ?? [], engine.filters?.map((f) => [f.column, f.op, f.value ?? null, f.value2 ?? null]) ?? [], engine.condition ?? ""]) : "";
}

export interface ProfileSummary {
  column: string;
  type: string;
  count: number;
  empty: number;
  distinct: number;
  distinct_is_estimate: boolean;
  min: string | null;
  max: string | null;
  mean: string | null;
}

export interface ColumnProfile extends ProfileSummary {
  /** The ten most frequent values. */
  top: { value: string | null; count: number }[];
  /** About twenty bins for numbers and dates; null for other types. */
  histogram: { from: string; to: string; count: number }[] | null;
}

export interface TableProfile {
  columns: ProfileSummary[];
}
