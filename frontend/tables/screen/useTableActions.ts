import { useState } from "react";
import { toast } from "sonner";
import { clipboard } from "../../host/clipboard";
import { openDialog, saveDialog } from "../../host/dialogs";
import { fs } from "../../host/fs";
import { paths } from "../../host/paths";
import { tables, type TableData } from "../../host/tables";
import { NOT_INITIALIZED } from "../../store/sqlDatabase";
import type { UnifiedTable } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import { toCsv } from "../workspace/csvText";
import { exportFileName, pageAsCsv } from "../workspace/tableActions";
import { messageOf, type ViewedTable } from "../workspace/tableView";
import { TABLE_DATA_NOT_FOUND } from "../workspace/useTableView";

export interface TableActionsInput {
  table: UnifiedTable;
  viewed: ViewedTable;
  /** The page on screen, if one has loaded. */
  shownData: TableData | undefined;
  /** The columns the grid shows, in order. */
  gridColumns: string[];
  show(target?: number, options?: { refresh?: boolean }): Promise<void>;
  openSqlDialog(): void;
}

export interface TableActions {
  /** True for two seconds after a copy, for the button's check mark. */
  copied: boolean;
  copy(): Promise<void>;
  split(count: number): Promise<void>;
  exportCsv(): Promise<void>;
  refresh(): Promise<void>;
  openSql(): void;
}

/** The toolbar's actions on the table on screen; each tells the user how it went. */
export function useTableActions({ table, viewed, shownData, gridColumns, show, openSqlDialog }: TableActionsInput): TableActions {
  const [copied, setCopied] = useState(false);

  const copy = async () => {
    if (!shownData) return void toast.error("No data available to copy");
    try {
      const { text, rows } = pageAsCsv(shownData, gridColumns);
      await clipboard.writeText(text);
      toast.success(`Copied ${rows} rows to clipboard`);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      console.error("Failed to copy to clipboard:", e);
      toast.error("Failed to copy to clipboard");
    }
  };

  const split = async (count: number) => {
    try {
      const outputDir = await openDialog({ directory: true, title: "Select Output Directory for Split Files" });
      if (!outputDir) return;
      const toastId = toast.loading(`Splitting CSV into ${count} files...`);
      try {
        if (viewed.isSnapshot) {
          const snapshot = await readSnapshot(table.id);
          await tables.splitTable({ csvData: toCsv(snapshot.columns, snapshot.rows, { lineEnd: "\r\n" }), inputPath: null, outputDir, numSplits: count });
        } else {
          if (!viewed.filepath) throw new Error("No file path available");
          await tables.splitTable({ csvData: null, inputPath: viewed.filepath, outputDir, numSplits: count });
        }
        toast.success(`Successfully split CSV into ${count} files`, { id: toastId });
      } catch (e) {
        toast.error(`Failed to split CSV: ${messageOf(e)}`, { id: toastId });
      }
    } catch (e) {
      toast.error(`Failed to split CSV: ${messageOf(e)}`);
    }
  };

  const exportCsv = async () => {
    let toastId: string | number | undefined;
    try {
      const name = exportFileName(table.name ?? "");
      const defaultPath = await paths.resolveDirectory("download", name).catch(() => name);
      const path = await saveDialog({ defaultPath, filters: [{ name: "CSV File", extensions: ["csv"] }] });
      if (typeof path !== "string" || path === "") return; // cancelled
      toastId = toast.loading("Exporting CSV...");
      if (viewed.isSnapshot) {
        const snapshot = await readSnapshot(table.id);
        await fs.writeTextFile(path, toCsv(snapshot.columns, snapshot.rows));
      } else {
        if (!viewed.filepath) throw new Error("No file path available");
        await tables.saveTable({ inputPath: viewed.filepath, outputPath: path });
      }
      toast.success("CSV exported successfully", { id: toastId });
    } catch (e) {
      const message = messageOf(e);
      const known = [NOT_INITIALIZED, TABLE_DATA_NOT_FOUND, "No file path available"].includes(message);
      toast.error(known ? message : `Failed to export CSV: ${message}`, { id: toastId });
    }
  };

  const refresh = async () => {
    try {
      await show(undefined, { refresh: true });
      toast.success("Table data refreshed");
    } catch (e) {
      toast.error(`Failed to refresh: ${messageOf(e)}`);
    }
  };

  const openSql = () => {
    if (!shownData) return void toast.error("Please wait for table data to load before using SQL");
    openSqlDialog();
  };

  return { copied, copy, split, exportCsv, refresh, openSql };
}

async function readSnapshot(tableId: string) {
  if (!useDBStore.getState().isInitialized) throw new Error(NOT_INITIALIZED);
  const snapshot = await useDBStore.getState().tablesData.findByTableId(tableId);
  if (!snapshot) throw new Error(TABLE_DATA_NOT_FOUND);
  return snapshot;
}
