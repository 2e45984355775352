// Copy, Save and SQL for a table the agent produced in a chat.
import { clipboard } from "../host/clipboard";
import { dialogs } from "../host/dialog";
import { files } from "../host/files";
import { paths } from "../host/paths";
import type { TableSnapshot } from "../store/types";
import { useDBStore } from "../store/useDBStore";
import { csvFileName, tableToCsv } from "./csv";

export const snapshotCsv = (table: Pick<TableSnapshot, "columns" | "rows">) => tableToCsv(table.columns, table.rows);

export async function copyTable(table: TableSnapshot): Promise<void> {
  await clipboard.writeText(snapshotCsv(table));
}

/** Asks where to save and writes the CSV; answers the path, or null when the user cancelled. */
export async function saveTable(table: TableSnapshot): Promise<string | null> {
  const name = csvFileName(table.name);
  const defaultPath = await paths.resolveDirectory("download", name).catch(() => name);
  const path = await dialogs.save({ defaultPath, filters: [{ name: "CSV", extensions: ["csv"] }] });
  if (!path) return null;
  await files.writeText(path, snapshotCsv(table));
  return path;
}

export interface SqlDialogRequest {
  tableId: string;
  tableName: string;
  columns: string[];
  sampleRows: TableSnapshot["rows"];
}

export type SqlDialogOpener = (request: SqlDialogRequest) => void;

let sqlDialogOpener: SqlDialogOpener | null = null;

/** The SQL dialog installs itself here; the chat's tables open it through this seam. */
export function setSqlDialogOpener(opener: SqlDialogOpener | null): void {
  sqlDialogOpener = opener;
}

export function hasSqlDialog(): boolean {
  return sqlDialogOpener !== null;
}

/** Opens the SQL dialog for a chat table: its catalogue id, name, columns and all rows as samples. */
export async function openSqlForTable(table: TableSnapshot): Promise<boolean> {
  if (!sqlDialogOpener) return false;
  let tableId = table.id;
  try {
    if (useDBStore.getState().isInitialized) tableId = await useDBStore.getState().tablesData.getLogicalTableId(table.id);
  } catch (error) {
    console.error("Failed to resolve table id:", error);
  }
  sqlDialogOpener({ tableId, tableName: table.name, columns: table.columns, sampleRows: table.rows });
  return true;
}
