import { useEffect } from "react";
import { useLocation } from "react-router";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { useDataStore } from "../store/useDataStore";
import { useDBStore } from "../store/useDBStore";
import { useSidebarStore } from "../store/useSidebarStore";

/** Opens the database and reads both lists; a failure is logged and leaves the lists as they were. */
export async function refreshSidebar(): Promise<void> {
  try {
    await useDBStore.getState().init();
    await Promise.all([useDataStore.getState().loadChats(), useDataStore.getState().loadUnifiedTables()]);
  } catch (error) {
    console.error("Failed to initialize sidebar:", error);
  } finally {
    useSidebarStore.getState().setListsLoaded(true);
  }
}

/** Each time a screen with the sidebar opens: fresh lists, and the highlight on the table shown. */
export function useSidebarData(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    void refreshSidebar();
  }, [pathname]);
  useEffect(() => {
    const match = /^\/tables\/([^/]+)$/.exec(pathname);
    if (match) useCurrentTableStore.getState().setCurrentTableId(decodeURIComponent(match[1]));
  }, [pathname]);
}
