// Opening another sheet of a workbook from a sheet's details: the sheet's own
// catalogue entry when there is one, else a new entry named "<file> — <sheet>".
import type { FileMetadata } from "../../host/tables";
import type { TableType, UnifiedTable } from "../../store/types";
import { fileName } from "../workspace/importFiles";
import { EXCEL_KIND, excelEntryName, rememberSheet, sheetOf } from "./sheets";

export interface OpenSheetDeps {
  entries(): Promise<UnifiedTable[]>;
  getFileMetadata(filePath: string, sheet?: string): Promise<FileMetadata>;
  createEntry(name: string, kind: TableType, options: { columnNames?: string[]; numRows?: number }): Promise<string>;
  createFile(tableId: string, filepath: string, filesize: number, modifiedAt: number | null): Promise<unknown>;
  reloadTables(): Promise<void>;
  navigate(path: string): void;
}

export interface SheetRequest {
  /** The workbook's path. */
  filepath: string;
  /** Every worksheet of the workbook, in order. */
  sheets: readonly string[];
  /** The one to open. */
  sheet: string;
}

/** Selects or creates the sheet's entry and shows it; answers its id. */
export async function openSheet(deps: OpenSheetDeps, request: SheetRequest): Promise<string> {
  const { filepath, sheets, sheet } = request;
  const first = sheets[0] === sheet;
  const existing = (await deps.entries()).find(
    (t) => t.table_type === EXCEL_KIND && t.filepath === filepath && (sheetOf(t.id) ?? sheets[0]) === sheet,
  );
  if (existing) {
    deps.navigate(`/tables/${existing.id}`);
    return existing.id;
  }
  // The first sheet is read without naming it, as the workbook's own entry reads it.
  const metadata = await deps.getFileMetadata(filepath, first ? undefined : sheet);
  const id = await deps.createEntry(excelEntryName(fileName(filepath), sheet), EXCEL_KIND, {
    columnNames: metadata.column_names.length > 0 ? metadata.column_names : undefined,
    numRows: metadata.num_rows > 0 ? metadata.num_rows : undefined,
  });
  if (!first) rememberSheet(id, sheet);
  await deps.createFile(id, filepath, metadata.filesize, metadata.modified_at > 0 ? metadata.modified_at : null);
  await deps.reloadTables();
  deps.navigate(`/tables/${id}`);
  return id;
}
