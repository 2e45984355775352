// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import type { UnifiedTable } from "../../store/types";
import { openSheet, type OpenSheetDeps } from "./openSheet";
import { rememberSheet, sheetArgument, sheetOf } from "./sheets";

const entry = (id: string, filepath: string): UnifiedTable => ({
  id,
  name: id,
  table_type: "local_excel",
  database_id: null,
  column_names: null,
  num_rows: null,
  created_at: 0,
  updated_at: 0,
  filepath,
  filesize: 1,
  modified_at: null,
});

function harness(existing: UnifiedTable[]) {
  const log: string[] = [];
  const metadataFor: (string | undefined)[] = [];
  let seq = 0;
  const deps: OpenSheetDeps = {
    entries: async () => existing,
    getFileMetadata: async (_path, sheet) => {
      metadataFor.push(sheet);
      return { filesize: 20, column_names: ["n"], num_rows: 5, modified_at: 7, sheets: ["Erste", "Zweite"], sheet: sheet ?? "Erste" };
    },
    createEntry: async (name, kind, options) => {
      log.push(`create ${name} ${kind} ${JSON.stringify(options)}`);
      return `new-${++seq}`;
    },
    createFile: async (id, path, size, modified) => void log.push(`file ${id} ${path} ${size} ${modified}`),
    reloadTables: async () => void log.push("reload"),
    navigate: (path) => void log.push(`navigate ${path}`),
  };
  return { deps, log, metadataFor };
}

describe("opening another sheet of a workbook", () => {
  beforeEach(() => localStorage.clear());

  it("creates the sheet's entry, named after file and sheet, and remembers its sheet", async () => {
    const { deps, log, metadataFor } = harness([entry("first", "/in/book.xlsx")]);
    const id = await openSheet(deps, { filepath: "/in/book.xlsx", sheets: ["Erste", "Zweite"], sheet: "Zweite" });
    expect(id).toBe("new-1");
    expect(metadataFor).toEqual(["Zweite"]);
    expect(log).toEqual([
      'create book.xlsx — Zweite local_excel {"columnNames":["n"],"numRows":5}',
      "file new-1 /in/book.xlsx 20 7",
      "reload",
      "navigate /tables/new-1",
    ]);
    expect(sheetOf("new-1")).toBe("Zweite");
    expect(sheetArgument({ id: "new-1", table_type: "local_excel" })).toEqual({ sheet: "Zweite" });
    expect(sheetArgument({ id: "new-1", table_type: "local_csv" })).toEqual({});
  });

  it("selects the entry a sheet already has, the first sheet's being the one without a remembered sheet", async () => {
    rememberSheet("second", "Zweite");
    const existing = [entry("first", "/in/book.xlsx"), entry("second", "/in/book.xlsx"), entry("other", "/in/other.xlsx")];
    const { deps, log } = harness(existing);
    expect(await openSheet(deps, { filepath: "/in/book.xlsx", sheets: ["Erste", "Zweite"], sheet: "Zweite" })).toBe("second");
    expect(await openSheet(deps, { filepath: "/in/book.xlsx", sheets: ["Erste", "Zweite"], sheet: "Erste" })).toBe("first");
    expect(log).toEqual(["navigate /tables/second", "navigate /tables/first"]);
  });

  it("reads the first sheet without naming it, so it shares the workbook's converted copy", async () => {
    const { deps, metadataFor } = harness([]);
    const id = await openSheet(deps, { filepath: "/in/book.xlsx", sheets: ["Erste", "Zweite"], sheet: "Erste" });
    expect(metadataFor).toEqual([undefined]);
    expect(sheetOf(id)).toBeUndefined();
  });
});
