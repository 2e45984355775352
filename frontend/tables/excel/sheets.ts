// Workbook sheets in the catalogue: every opened sheet is an entry of its own,
// named "<file> — <sheet>", and remembers which sheet it is. The catalogue's
// file row has no place for a sheet, so the choice is kept by entry id in
// local storage; an entry whose choice is lost reads the workbook's first sheet.

const STORAGE_KEY = "gridwren.excelSheets";

export const EXCEL_KIND = "local_excel";

export function excelEntryName(fileName: string, sheet: string): string {
  return `${fileName} — ${sheet}`;
}

function readAll(): Record<string, string> {
  try {
    const parsed: unknown = JSON.parse(globalThis.localStorage?.getItem(STORAGE_KEY) ?? "{}");
    return parsed && typeof parsed === "object" ? (parsed as Record<string, string>) : {};
  } catch {
    return {};
  }
}

/** The sheet an entry shows; undefined means the workbook's first sheet. */
export function sheetOf(tableId: string): string | undefined {
  const sheet = readAll()[tableId];
  return typeof sheet === "string" ? sheet : undefined;
}

export function rememberSheet(tableId: string, sheet: string): void {
  const all = readAll();
  all[tableId] = sheet;
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify(all));
  } catch (error) {
    console.error("Could not remember the sheet:", error);
  }
}

/** The `sheet` argument of a table command for an entry: only workbooks have one. */
export function sheetArgument(table: { id: string; table_type: string }): { sheet?: string } {
  if (table.table_type !== EXCEL_KIND) return {};
  const sheet = sheetOf(table.id);
  return sheet === undefined ? {} : { sheet };
}
