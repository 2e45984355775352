// What the sidebar does to the table list.
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { useDataStore } from "../store/useDataStore";

export async function deleteTable(id: string): Promise<void> {
  await useDataStore.getState().deleteUnifiedTable(id);
  if (useCurrentTableStore.getState().currentTableId === id) useCurrentTableStore.getState().reset();
}

/** "<rows> rows · <columns> columns" from the catalogue's row count and column names, grouped as the table header groups them. */
export function tableSummary(numRows: number | null, columnNames: string | null): string {
  return `${(numRows ?? 0).toLocaleString("en-US")} rows · ${columnCount(columnNames)} columns`;
}

function columnCount(columnNames: string | null): number {
  if (!columnNames) return 0;
  try {
    const parsed = JSON.parse(columnNames);
    return Array.isArray(parsed) ? parsed.length : 0;
  } catch {
    return 0;
  }
}
