// Ctrl+F on the table screen: the search box's state, bound to the engine's
// find over the table's view.
import { useEffect, useMemo, useRef, useState } from "react";
import { tables, type TableView } from "../../host/tables";
import { createTableSearch, EMPTY_SEARCH, type SearchState } from "../grid/tableSearch";
import type { ViewedTable } from "../workspace/tableView";
import { tableViewStore } from "../workspace/useTableView";

export interface FindInput {
  viewed: ViewedTable;
  view: TableView | undefined;
  firstShownRow: number;
  /** Brings the matching row into view and selects it. */
  showRow(row: number): void;
}

export function useFindInTable({ viewed, view, firstShownRow, showRow }: FindInput) {
  const [open, setOpen] = useState(false);
  const [state, setState] = useState<SearchState>(EMPTY_SEARCH);
  const latest = useRef({ viewed, view, firstShownRow, showRow });
  latest.current = { viewed, view, firstShownRow, showRow };

  const search = useMemo(
    () =>
      createTableSearch({
        find: async ({ view: v, text, fromRow, direction }) =>
          tables.findInTable({ ...(await tableViewStore.getState().sourceOf(latest.current.viewed)), view: v, text, fromRow, direction }),
        showRow: (row) => latest.current.showRow(row),
        firstShownRow: () => latest.current.firstShownRow,
        view: () => latest.current.view,
        onChange: setState,
      }),
    [],
  );
  // Another sort or filter orders the matches anew: start again from the page shown.
  const viewKey = JSON.stringify(view ?? {});
  useEffect(() => {
    if (search.state.text) search.setText(search.state.text);
  }, [viewKey, search]);

  return {
    open,
    state,
    openBox: () => setOpen(true),
    close: () => {
      search.close();
      setOpen(false);
    },
    setText: (text: string) => search.setText(text),
    go: (direction: "next" | "previous") => void search.go(direction),
  };
}
