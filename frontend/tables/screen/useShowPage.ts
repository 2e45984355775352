import { useCallback, useLayoutEffect, useRef } from "react";
import type { ViewedTable } from "../workspace/tableView";
import type { TableData } from "../../host/tables";
import { pageCache, tableViewStore } from "../workspace/useTableView";

/**
 * Asks the view for a page of the table and times it, for the benchmark: from the ask to the commit that puts the
 * page in the document ("gw-page-committed") and to the frame that paints it ("gw-page-shown").
 */
export function useShowPage(viewed: ViewedTable, shownData: TableData | undefined, loading: boolean) {
  const asked = useRef<{ page: number; at: number } | null>(null);
  const show = useCallback(
    (target?: number, options?: { refresh?: boolean }) => {
      asked.current = { page: target ?? tableViewStore.getState().currentPageByTable[viewed.id] ?? 0, at: performance.now() };
      return tableViewStore.getState().showPage(viewed, target, options);
    },
    [viewed],
  );
  useLayoutEffect(() => {
    const request = asked.current;
    if (!request || !shownData || loading || shownData.page !== request.page) return;
    asked.current = null;
    const detail = { page: request.page, hits: pageCache.hits, misses: pageCache.misses };
    // The page is in the document now; the frame that paints it comes next.
    performance.measure("gw-page-committed", { start: request.at, end: performance.now(), detail });
    requestAnimationFrame(() => {
      performance.measure("gw-page-shown", { start: request.at, end: performance.now(), detail });
    });
  }, [shownData, loading]);
  return show;
}
