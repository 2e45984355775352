// The table's view as the screen changes it: header clicks and menu sorts, the
// filter bar's filters and condition. Every change starts the view again at its
// first page.
import { useCallback, useMemo, useRef, useState } from "react";
import type { ColumnFilter, TableView } from "../../host/tables";
import type { ColumnTools } from "../grid/GridHeaderCell";
import { cycleSort, sortMark } from "../grid/sortKeys";
import type { EngineColumnType } from "../grid/viewTypes";
import { tableViewStore, useTableView } from "../workspace/useTableView";

const NO_VIEW: TableView = {};

export interface ViewControlsInput {
  tableId: string;
  types: Readonly<Record<string, EngineColumnType>>;
  /** Shows the view's first page after a change. */
  showFirstPage(): void;
  onProfile(column: string): void;
}

export function useViewControls({ tableId, types, showFirstPage, onProfile }: ViewControlsInput) {
  const view = useTableView((s) => s.tableViewById[tableId]) ?? NO_VIEW;
  const [barOpen, setBarOpen] = useState(false);
  const [addFor, setAddFor] = useState<string | null>(null);

  const latest = useRef({ view, showFirstPage, onProfile });
  latest.current = { view, showFirstPage, onProfile };
  const change = useCallback(
    (next: TableView) => {
      tableViewStore.getState().setTableView(tableId, next);
      latest.current.showFirstPage();
    },
    [tableId],
  );

  const sort = view.sort;
  // The grid's header tools keep their identity while the sort and the types stay, so the memoised header stays too.
  const columnTools = useMemo<ColumnTools>(
    () => ({
      sortMark: (column) => sortMark(sort ?? [], column),
      onSort: (column, additive) => change({ ...latest.current.view, sort: cycleSort(latest.current.view.sort ?? [], column, additive) }),
      onSortDirection: (column, direction) => change({ ...latest.current.view, sort: direction ? [{ column, direction }] : (latest.current.view.sort ?? []).filter((k) => k.column !== column) }),
      onFilter: (column) => {
        setBarOpen(true);
        setAddFor(column);
      },
      onProfile: (column) => latest.current.onProfile(column),
      types,
    }),
    [sort, types, change],
  );

  const setFilters = useCallback((next: { filters: ColumnFilter[]; condition: string }) => change({ ...latest.current.view, filters: next.filters, condition: next.condition }), [change]);
  const filtered = (view.filters?.length ?? 0) > 0 || !!view.condition?.trim();

  return {
    view,
    filtered,
    columnTools,
    filterBar: { open: barOpen || filtered, toggle: () => setBarOpen((o) => !o), addFor, onAddForHandled: () => setAddFor(null), setFilters },
  };
}
