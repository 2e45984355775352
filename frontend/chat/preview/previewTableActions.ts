// Copy, Save and SQL for a table the agent produced in a chat.
import { clipboard } from "../../host/clipboard";
import { dialogs } from "../../host/dialogs";
import { files } from "../../host/files";
import { paths } from "../../host/paths";
import type { TableSnapshot } from "../../store/types";
import { useDBStore } from "../../store/useDBStore";
import { csvFileName, toCsv } from "../../tables/lazy";

export const snapshotCsv = (table: Pick<TableSnapshot, "columns" | "rows">) => toCsv(table.columns, table.rows, { quoteAll: true });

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

/** The catalogue id behind a chat table, which the SQL dialog keeps its runs under. */
export async function catalogueIdOf(table: TableSnapshot): Promise<string> {
  try {
    if (useDBStore.getState().isInitialized) return await useDBStore.getState().tablesData.getLogicalTableId(table.id);
  } catch (error) {
    console.error("Failed to resolve table id:", error);
  }
  return table.id;
}
