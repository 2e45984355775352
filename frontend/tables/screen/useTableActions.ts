import { useState } from "react";
import { toast } from "sonner";
import { clipboard } from "../../host/clipboard";
import { openDialog, saveDialog } from "../../host/dialogs";
import { fs } from "../../host/fs";
import { paths } from "../../host/paths";
import { tables, type TableData, type TableView } from "../../host/tables";
import { NOT_INITIALIZED } from "../../store/sqlDatabase";
import type { UnifiedTable } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import { pageRows, toCsv } from "../workspace/csvText";
import { rangeOf, type Selection } from "../grid/selection";
import { copyRange, TOO_MANY_ROWS } from "../grid/tsvCopy";
import { viewForEngine } from "../grid/viewTypes";
import { PAGE_SIZE } from "../workspace/pageKey";
import { exportFileName, pageAsCsv } from "../workspace/tableActions";
import { messageOf, type ViewedTable } from "../workspace/tableView";
import { TABLE_DATA_NOT_FOUND, tableViewStore } from "../workspace/useTableView";
import type { ExportChoice } from "./ExportChoiceDialog";

/** The workbook sheet a command over the viewed table reads, when it has one. */
const sheetOption = (viewed: { sheet?: string }) => (viewed.sheet === undefined ? {} : { sheet: viewed.sheet });

export interface TableActionsInput {
  table: UnifiedTable;
  viewed: ViewedTable;
  /** The page on screen, if one has loaded. */
  shownData: TableData | undefined;
  /** The columns the grid shows, in order. */
  gridColumns: string[];
  show(target?: number, options?: { refresh?: boolean }): Promise<void>;
  openSqlDialog(): void;
  /** The selected cells, when any: Copy then copies them instead of the page. */
  selection: Selection | null;
  /** The table's sort and filters; Export then asks whether to write them or the whole file. */
  view: TableView | undefined;
  askExportChoice(): void;
}

export interface TableActions {
  /** True for two seconds after a copy, for the button's check mark. */
  copied: boolean;
  copy(): Promise<void>;
  split(count: number): Promise<void>;
  /** Export: asks first when the table is sorted or filtered. */
  exportCsv(): Promise<void>;
  exportAs(choice: ExportChoice): Promise<void>;
  refresh(): Promise<void>;
  openSql(): void;
}

/** The toolbar's actions on the table on screen; each tells the user how it went. */
export function useTableActions({ table, viewed, shownData, gridColumns, show, openSqlDialog, selection, view, askExportChoice }: TableActionsInput): TableActions {
  const [copied, setCopied] = useState(false);

  const copy = async () => {
    if (!shownData) return void toast.error("No data available to copy");
    try {
      const { text, rows } = selection ? await selectionAsTsv(selection) : pageAsCsv(shownData, gridColumns);
      await clipboard.writeText(text);
      toast.success(selection && rows === 1 && isOneCell(selection) ? "Copied 1 cell to clipboard" : `Copied ${rows} rows to clipboard`);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      if (messageOf(e) === TOO_MANY_ROWS) return void toast.error(TOO_MANY_ROWS);
      console.error("Failed to copy to clipboard:", e);
      toast.error("Failed to copy to clipboard");
    }
  };

  /** The selected cells as tab-separated text, read page by page from the view (columns as the grid shows them). */
  const selectionAsTsv = (picked: Selection) =>
    copyRange({
      range: rangeOf(picked),
      pageSize: PAGE_SIZE,
      readPage: async (page) => {
        const data = page === shownData?.page ? shownData : await tableViewStore.getState().readPage(viewed, page);
        return pageRows(gridColumns, data.data);
      },
    });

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
          await tables.splitTable({ csvData: null, inputPath: viewed.filepath, outputDir, numSplits: count, ...sheetOption(viewed) });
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
    if (viewForEngine(view)) return askExportChoice();
    await exportAs("whole");
  };

  const exportAs = async (choice: ExportChoice) => {
    let toastId: string | number | undefined;
    try {
      const name = exportFileName(table.name ?? "");
      const defaultPath = await paths.resolveDirectory("download", name).catch(() => name);
      const path = await saveDialog({ defaultPath, filters: [{ name: "CSV File", extensions: ["csv"] }] });
      if (typeof path !== "string" || path === "") return; // cancelled
      toastId = toast.loading("Exporting CSV...");
      const engineView = choice === "view" ? viewForEngine(view) : undefined;
      if (engineView) {
        // The engine writes the view's rows in their order; it refuses the source file itself as the target.
        const written = await tables.exportView({ ...(await tableViewStore.getState().sourceOf(viewed)), view: engineView, outputPath: path });
        toast.success("CSV exported successfully", { id: toastId, description: `${written.rows_written.toLocaleString("en-US")} rows written to ${written.output_path}` });
        return;
      }
      if (viewed.isSnapshot) {
        const snapshot = await readSnapshot(table.id);
        await fs.writeTextFile(path, toCsv(snapshot.columns, snapshot.rows));
      } else {
        if (!viewed.filepath) throw new Error("No file path available");
        await tables.saveTable({ inputPath: viewed.filepath, outputPath: path, ...sheetOption(viewed) });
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

  return { copied, copy, split, exportCsv, exportAs, refresh, openSql };
}

const isOneCell = (s: Selection) => s.anchor.row === s.focus.row && s.anchor.column === s.focus.column;

async function readSnapshot(tableId: string) {
  if (!useDBStore.getState().isInitialized) throw new Error(NOT_INITIALIZED);
  const snapshot = await useDBStore.getState().tablesData.findByTableId(tableId);
  if (!snapshot) throw new Error(TABLE_DATA_NOT_FOUND);
  return snapshot;
}
