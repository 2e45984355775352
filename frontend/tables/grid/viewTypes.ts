// A table view (sort keys, per-column filters, one SQL condition; the types are
// the host's) and what the grid needs to know about it.

import type { TableView } from "../../host/tables";

export type { ColumnFilter, ColumnProfile, FilterOp, ProfileSummary, SortDirection, SortKey, TableProfile, TableView } from "../../host/tables";

/** The engine's type of a column, from `get_file_metadata`. */
export type EngineColumnType = "text" | "integer" | "decimal" | "boolean" | "date" | "timestamp" | "time" | "other";

/** A view that changes nothing is no view: the engine then answers from the plain pages. */
function isEmptyView(view: TableView | undefined): boolean {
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

