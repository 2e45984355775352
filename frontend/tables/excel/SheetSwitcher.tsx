// The sheets of a workbook in a sheet's details: the one shown is marked, any
// other opens as its own table.
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { tables } from "../../host/tables";
import type { UnifiedTable } from "../../store/types";
import { useDataStore } from "../../store/useDataStore";
import { useDBStore } from "../../store/useDBStore";
import { Button } from "../../ui/Button";
import { navigateTo } from "../workspace/navigation";
import { openSheet, type OpenSheetDeps } from "./openSheet";
import { sheetOf } from "./sheets";

const appDeps: OpenSheetDeps = {
  entries: () => useDBStore.getState().logicalTables.findAllUnified(),
  getFileMetadata: (filePath, sheet) => tables.getFileMetadata(filePath, sheet),
  createEntry: (name, kind, options) => useDBStore.getState().logicalTables.create(name, kind, options),
  createFile: (tableId, filepath, filesize, modifiedAt) => useDBStore.getState().tableFiles.create(tableId, filepath, filesize, modifiedAt),
  reloadTables: () => useDataStore.getState().loadUnifiedTables(),
  navigate: navigateTo,
};

export function SheetSwitcher({ table, onOpened }: { table: UnifiedTable; onOpened(): void }) {
  const [sheets, setSheets] = useState<string[]>([]);
  const [current, setCurrent] = useState<string | undefined>(undefined);
  const filepath = table.filepath;

  useEffect(() => {
    if (!filepath) return;
    let live = true;
    tables
      .getFileMetadata(filepath, sheetOf(table.id))
      .then((metadata) => {
        if (!live) return;
        setSheets(metadata.sheets ?? []);
        setCurrent(metadata.sheet);
      })
      .catch((error: unknown) => console.error("Could not list the workbook's sheets:", error));
    return () => {
      live = false;
    };
  }, [filepath, table.id]);

  if (!filepath || sheets.length === 0) return null;
  const choose = async (sheet: string) => {
    try {
      await openSheet(appDeps, { filepath, sheets, sheet });
      onOpened();
    } catch (error) {
      toast.error(`Failed to open sheet ${sheet}`, { description: error instanceof Error ? error.message : String(error) });
    }
  };
  return (
    <section aria-label="Sheets">
      <h3 className="mb-1.5 text-xs font-semibold text-muted-foreground uppercase">Sheets</h3>
      <div className="flex flex-wrap gap-1.5">
        {sheets.map((sheet) => (
          <Button
            key={sheet}
            size="sm"
            variant={sheet === current ? "secondary" : "ghost"}
            aria-current={sheet === current ? "true" : undefined}
            disabled={sheet === current}
            onClick={() => void choose(sheet)}
          >
            {sheet}
          </Button>
        ))}
      </div>
    </section>
  );
}
