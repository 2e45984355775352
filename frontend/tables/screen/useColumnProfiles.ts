// Column profiles on the table screen: one column's from its header menu, and
// "Profile all columns". Both follow the table's view.
import { useCallback, useRef, useState } from "react";
import { tables, type ColumnProfile, type TableProfile, type TableView } from "../../host/tables";
import { messageOf, type ViewedTable } from "../workspace/tableView";
import { tableViewStore } from "../workspace/useTableView";

export type Loaded<T> = { state: "loading" } | { state: "done"; value: T } | { state: "failed"; error: string };

export function useColumnProfiles(viewed: ViewedTable, view: TableView | undefined) {
  const [column, setColumn] = useState<{ name: string; result: Loaded<ColumnProfile> } | null>(null);
  const [all, setAll] = useState<Loaded<TableProfile> | null>(null);
  const asked = useRef(0);
  const latest = useRef({ viewed, view });
  latest.current = { viewed, view };

  const profileColumn = useCallback(async (name: string) => {
    const ticket = ++asked.current;
    setColumn({ name, result: { state: "loading" } });
    try {
      const { viewed: v, view: w } = latest.current;
      const value = await tables.profileColumn({ ...(await tableViewStore.getState().sourceOf(v)), view: w, column: name });
      if (ticket === asked.current) setColumn({ name, result: { state: "done", value } });
    } catch (e) {
      if (ticket === asked.current) setColumn({ name, result: { state: "failed", error: messageOf(e) } });
    }
  }, []);

  const profileAll = useCallback(async () => {
    setAll({ state: "loading" });
    try {
      const { viewed: v, view: w } = latest.current;
      setAll({ state: "done", value: await tables.profileTable({ ...(await tableViewStore.getState().sourceOf(v)), view: w }) });
    } catch (e) {
      setAll({ state: "failed", error: messageOf(e) });
    }
  }, []);

  return {
    column,
    closeColumn: () => {
      asked.current++;
      setColumn(null);
    },
    profileColumn,
    all,
    profileAll,
    closeAll: () => setAll(null),
  };
}
