// Each column's type for the header icons and the filter conditions: the
// engine's types of a file (from its metadata), else what the page's values show.
import { useEffect, useMemo, useState } from "react";
import { tables, type TableData } from "../../host/tables";
import type { EngineColumnType } from "../grid/viewTypes";
import { columnTypes } from "../workspace/tableActions";

const KNOWN: readonly string[] = ["text", "integer", "decimal", "boolean", "date", "timestamp", "time", "other"];

export function useColumnTypes(filepath: string | null, shownData: TableData | undefined): Record<string, EngineColumnType> {
  const [fromFile, setFromFile] = useState<Record<string, EngineColumnType>>({});
  // Asked once the first page is on screen, so it never holds the page up.
  const shown = shownData !== undefined;
  useEffect(() => {
    if (!filepath || !shown) return;
    let live = true;
    tables
      .getFileMetadata(filepath)
      .then((meta) => {
        if (!live || !meta.column_types) return;
        const types: Record<string, EngineColumnType> = {};
        meta.column_names.forEach((name, i) => {
          const type = meta.column_types?.[i];
          if (type && KNOWN.includes(type)) types[name] = type as EngineColumnType;
        });
        setFromFile(types);
      })
      // Without the engine's types the page's own typing serves.
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [filepath, shown]);
  const fromPage = useMemo(() => (shownData ? columnTypes(shownData) : {}), [shownData]);
  // The same types keep the same object across pages, so the grid's header is not drawn again for nothing.
  const merged = JSON.stringify({ ...fromPage, ...fromFile });
  return useMemo(() => JSON.parse(merged) as Record<string, EngineColumnType>, [merged]);
}
