// Which preview tab and table follow a change of the messages or tables.
import type { ChatMessage, TableSnapshot } from "../../store/types";
import type { PreviewType } from "../../store/usePreviewStore";

export interface PreviewChange {
  previewType?: PreviewType;
  /** undefined: leave the selection; null: no table selected. */
  selectedTableId?: string | null;
}

export function previewAfterChange(args: {
  messages: readonly ChatMessage[];
  tables: readonly TableSnapshot[];
  previousTableCount: number;
}): PreviewChange {
  const { messages, tables, previousTableCount } = args;
  if (!messages.some((m) => m.isUser)) return { previewType: "tips", selectedTableId: null };
  if (tables.length === 0) return { selectedTableId: null };
  if (tables.length > previousTableCount) return { previewType: "table", selectedTableId: newestTable(tables)!.id };
  return {};
}

export function newestTable(tables: readonly TableSnapshot[]): TableSnapshot | undefined {
  return tables.reduce<TableSnapshot | undefined>((newest, t) => (!newest || t.createdAt >= newest.createdAt ? t : newest), undefined);
}

/** Newest first, as the Table tab lists them. */
export function tablesNewestFirst(tables: readonly TableSnapshot[]): TableSnapshot[] {
  return tables.map((t, i) => ({ t, i })).sort((a, b) => b.t.createdAt - a.t.createdAt || b.i - a.i).map(({ t }) => t);
}
