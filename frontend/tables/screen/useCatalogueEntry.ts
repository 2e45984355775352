import { useEffect, useState } from "react";
import type { UnifiedTable } from "../../store/types";
import { useDataStore } from "../../store/useDataStore";
import { useDBStore } from "../../store/useDBStore";

/** Finds the catalogue entry: from the loaded list, else once from the database. */
export function useCatalogueEntry(id: string | undefined): { table: UnifiedTable | null; missing: boolean } {
  const listed = useDataStore((s) => s.unifiedTables.find((t) => t.id === id) ?? null);
  const [looked, setLooked] = useState<{ id: string; table: UnifiedTable | null } | null>(null);
  useEffect(() => {
    if (!id || listed || looked?.id === id) return;
    let live = true;
    (async () => {
      if (!useDBStore.getState().isInitialized) await useDataStore.getState().initDb();
      const table = await useDataStore.getState().loadTableById(id);
      if (live) setLooked({ id, table });
    })();
    return () => {
      live = false;
    };
  }, [id, listed, looked?.id]);
  const found = looked && looked.id === id ? looked : null;
  return { table: listed ?? found?.table ?? null, missing: !listed && found !== null && found.table === null };
}
