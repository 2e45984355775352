// What a click on a column header does to the sort. A plain click makes the
// column the only key and turns it ascending → descending → unsorted; with
// Shift the other keys stay and the column is added as the next key, or turned
// in place when it is one already.
import type { SortDirection, SortKey } from "./viewTypes";

const next = (direction: SortDirection | undefined): SortDirection | null =>
  direction === undefined ? "asc" : direction === "asc" ? "desc" : null;

export function cycleSort(keys: readonly SortKey[], column: string, additive: boolean): SortKey[] {
  const current = keys.find((k) => k.column === column);
  const direction = next(current?.direction);
  if (!additive) return direction ? [{ column, direction }] : [];
  if (!current) return [...keys, { column, direction: "asc" }];
  return direction ? keys.map((k) => (k.column === column ? { column, direction } : k)) : keys.filter((k) => k.column !== column);
}

/** How a header shows its place in the sort: the arrow, and the key's number when several keys sort. */
export function sortMark(keys: readonly SortKey[], column: string): { arrow: "▲" | "▼"; order: number | null } | null {
  const at = keys.findIndex((k) => k.column === column);
  if (at < 0) return null;
  return { arrow: keys[at].direction === "asc" ? "▲" : "▼", order: keys.length > 1 ? at + 1 : null };
}
