import { describe, expect, it } from "vitest";
import type { FileMetadata } from "../../host/tables";
import { convertImportedJson, importFiles, jsonlCopyText, jsonlOfferText, type ImportDeps, type JsonlOffer } from "./importFiles";

interface Scenario {
  paths: string[];
  nonUtf8?: string[];
  metadata?: Record<string, Partial<FileMetadata> | Error>;
  jsonlFails?: boolean;
  /** Paths the catalogue already holds, with their entry ids. */
  existing?: Record<string, string>;
}

function run(s: Scenario) {
  const log: string[] = [];
  const entries: { id: string; name: string; kind: string; columnNames?: string[]; numRows?: number }[] = [];
  const files: { tableId: string; path: string; size: number; modifiedAt: number | null }[] = [];
  const offers: JsonlOffer[] = [];
  const changed: [string, string, string][] = [];
  const metadataCalls: string[] = [];
  let busy = false;
  let seq = 0;
  const deps: ImportDeps = {
    host: {
      checkFileEncoding: async (p) => ({ encoding: s.nonUtf8?.includes(p) ? "windows-1252" : "UTF-8", is_utf8: !s.nonUtf8?.includes(p) }),
      convertFileToUtf8: async ({ inputPath, outputDir }) => ({
        original_path: inputPath,
        original_encoding: "windows-1252",
        converted_path: `${outputDir}/${inputPath.split("/").at(-1)!.replace(".csv", "_utf8.csv")}`,
      }),
      getFileMetadata: async (p) => {
        metadataCalls.push(p);
        const m = s.metadata?.[p];
        if (m instanceof Error) throw m;
        return { filesize: 10, column_names: ["a", "b"], num_rows: 3, modified_at: 1704067200500, ...m };
      },
      convertJsonToJsonl: async () => {
        if (s.jsonlFails) throw new Error("disk full");
        return null;
      },
    },
    pickFiles: async () => null,
    offerJsonl: (offer) => {
      offers.push(offer);
      log.push(`offer: ${offer.name}`);
    },
    convertedFolder: async () => "/data/converted",
    catalogue: {
      findByPath: async (p) => s.existing?.[p] ?? null,
      changeFile: async (tableId, kind, path) => void changed.push([tableId, kind, path]),
      createEntry: async (name, kind, options) => {
        const id = `table-${++seq}`;
        entries.push({ id, name, kind, ...options });
        return id;
      },
      createFile: async (tableId, path, size, modifiedAt) => {
        files.push({ tableId, path, size, modifiedAt });
      },
    },
    notify: {
      success: (m) => log.push(`success: ${m}`),
      error: (m) => log.push(`error: ${m}`),
      info: (m) => log.push(`info: ${m}`),
    },
    setBusy: (b) => {
      busy = b;
      log.push(`busy: ${b}`);
    },
    readingWorkbook: (p) => log.push(`reading: ${p}`),
    reloadTables: async () => {
      log.push("reload");
    },
    navigate: (p) => log.push(`navigate: ${p}`),
    now: () => 1700000000000,
  };
  return { deps, log, entries, files, offers, changed, metadataCalls, busy: () => busy };
}

describe("importing files", () => {
  const cases: { name: string; scenario: Scenario; entries: object[]; files: object[]; log: string[] }[] = [
    {
      name: "an unsupported first file: the others are imported and nothing navigates",
      scenario: { paths: ["/in/notes.txt", "/in/a.csv", "/in/b.parquet"] },
      entries: [
        { name: "a.csv", kind: "local_csv", columnNames: ["a", "b"], numRows: 3 },
        { name: "b.parquet", kind: "local_parquet" },
      ],
      files: [{ path: "/in/a.csv" }, { path: "/in/b.parquet" }],
      log: ["busy: true", "error: Unsupported file type: notes.txt", "success: Imported: a.csv", "success: Imported: b.parquet", "reload", "busy: false"],
    },
    {
      name: "a non-UTF-8 CSV is catalogued as its converted copy",
      scenario: { paths: ["/in/latin.csv"], nonUtf8: ["/in/latin.csv"] },
      entries: [{ name: "latin.csv", kind: "local_csv" }],
      files: [{ path: "/data/converted/latin_utf8.csv", size: 10, modifiedAt: 1704067200500 }],
      log: ["busy: true", "success: Imported: latin.csv", "reload", "navigate: /tables/table-1", "busy: false"],
    },
    {
      name: "a JSON file over 100,000 rows: catalogued as JSON at once, the JSON Lines offer made once the import is done",
      scenario: { paths: ["/in/big.json", "/in/small.csv"], metadata: { "/in/big.json": { num_rows: 150000 } } },
      entries: [{ name: "big.json", kind: "local_json", numRows: 150000 }, { name: "small.csv", kind: "local_csv" }],
      files: [{ path: "/in/big.json" }, { path: "/in/small.csv" }],
      log: ["busy: true", "success: Imported: big.json", "success: Imported: small.csv", "reload", "navigate: /tables/table-1", "offer: big.json", "busy: false"],
    },
    {
      name: "tab-separated files (.tsv, .tab) are catalogued as CSV tables",
      scenario: { paths: ["/in/zips.tsv", "/in/Movies.TAB"] },
      entries: [{ name: "zips.tsv", kind: "local_csv" }, { name: "Movies.TAB", kind: "local_csv" }],
      files: [{ path: "/in/zips.tsv" }, { path: "/in/Movies.TAB" }],
      log: ["busy: true", "success: Imported: zips.tsv", "success: Imported: Movies.TAB", "reload", "navigate: /tables/table-1", "busy: false"],
    },
    {
      name: "a workbook becomes the entry of its first sheet, named after the file and the sheet",
      scenario: { paths: ["/in/sheet.XLSX"], metadata: { "/in/sheet.XLSX": { sheets: ["Erste", "Zweite"], sheet: "Erste" } } },
      entries: [{ name: "sheet.XLSX — Erste", kind: "local_excel", columnNames: ["a", "b"], numRows: 3 }],
      files: [{ path: "/in/sheet.XLSX", size: 10, modifiedAt: 1704067200500 }],
      // The sheet's conversion shows its progress (and Stop) while the metadata is read, and only then.
      log: ["busy: true", "reading: /in/sheet.XLSX", "reading: null", "success: Imported: sheet.XLSX", "reload", "navigate: /tables/table-1", "busy: false"],
    },
    {
      name: "a workbook that cannot be read is reported and not catalogued, the other files imported",
      scenario: {
        paths: ["/in/locked.xlsx", "/in/a.csv"],
        metadata: { "/in/locked.xlsx": new Error("Failed to read Excel file: the workbook is password-protected") },
      },
      entries: [{ name: "a.csv", kind: "local_csv" }],
      files: [{ path: "/in/a.csv" }],
      log: ["busy: true", "reading: /in/locked.xlsx", "error: Failed to import locked.xlsx", "reading: null", "success: Imported: a.csv", "reload", "busy: false"],
    },
    {
      name: "a file imported before selects its entry and makes no second one",
      scenario: { paths: ["/in/a.csv", "/in/b.csv"], existing: { "/in/a.csv": "table-old" } },
      entries: [{ name: "b.csv", kind: "local_csv" }],
      files: [{ path: "/in/b.csv" }],
      log: ["busy: true", "success: Imported: b.csv", "reload", "navigate: /tables/table-old", "busy: false"],
    },
    {
      name: "unreadable metadata still catalogues the file, with nothing known",
      scenario: { paths: ["/in/broken.csv"], metadata: { "/in/broken.csv": new Error("Failed to read CSV metadata") } },
      entries: [{ name: "broken.csv", kind: "local_csv", columnNames: undefined, numRows: undefined }],
      files: [{ path: "/in/broken.csv", size: 0, modifiedAt: null }],
      log: ["busy: true", "success: Imported: broken.csv", "reload", "navigate: /tables/table-1", "busy: false"],
    },
  ];

  it.each(cases)("$name", async ({ scenario, entries, files, log }) => {
    const r = run(scenario);
    await importFiles(r.deps, scenario.paths);
    expect(r.entries).toEqual(entries.map((e) => expect.objectContaining(e)));
    expect(r.files).toEqual(files.map((f) => expect.objectContaining(f)));
    expect(r.log).toEqual(log);
    expect(r.busy()).toBe(false);
  });

  it("offers JSON Lines only for JSON above 100,000 rows, with the count grouped and the folder the copy goes to", async () => {
    const r = run({ paths: [], metadata: { "/in/a.json": { num_rows: 100000 }, "/in/b.json": { num_rows: 100001 }, "/in/c.jsonl": { num_rows: 900000 } } });
    await importFiles(r.deps, ["/in/a.json", "/in/b.json", "/in/c.jsonl"]);
    expect(r.offers).toEqual([{ tableId: "table-2", name: "b.json", path: "/in/b.json", rows: 100001, folder: "/data/converted" }]);
    expect(jsonlOfferText(100001)).toBe(
      "This JSON file has 100,001 rows. Converting to JSONL format will significantly improve performance.\nWould you like to convert it to JSONL?",
    );
    expect(jsonlCopyText(r.offers[0])).toBe("b.json stays as it is; the JSONL copy is saved in /data/converted.");
  });

  it("makes no offer when there is no folder for the copy, and still imports the file", async () => {
    const r = run({ paths: [], metadata: { "/in/big.json": { num_rows: 200000 } } });
    r.deps.convertedFolder = () => Promise.reject(new Error("no application data folder"));
    await importFiles(r.deps, ["/in/big.json"]);
    expect(r.offers).toEqual([]);
    expect(r.entries).toEqual([expect.objectContaining({ name: "big.json", kind: "local_json" })]);
    expect(r.busy()).toBe(false);
  });

  it.each([
    [false, [["table-7", "local_jsonl", "/data/converted/big_1700000000000.jsonl"]], ["info: Converting to JSONL...", "reload", "success: Converted to JSONL format"]],
    [true, [], ["info: Converting to JSONL...", "error: Failed to convert to JSONL"]],
  ])("a yes to the offer (conversion fails: %s) converts into the offered folder and points the entry at the copy", async (fails, changed, log) => {
    const r = run({ paths: [], jsonlFails: fails });
    const offer = { tableId: "table-7", name: "big.json", path: "/in/big.json", rows: 150000, folder: "/data/converted" };
    expect(await convertImportedJson(r.deps, offer)).toBe(!fails);
    expect(r.changed).toEqual(changed);
    expect(r.log).toEqual(log);
  });

  it("does nothing when the dialog is cancelled", async () => {
    const r = run({ paths: [] });
    expect(await importFiles(r.deps)).toEqual([]);
    expect(r.log).toEqual([]);
  });

  it("says so and clears the busy flag when the catalogue cannot be written", async () => {
    const r = run({ paths: ["/in/a.csv"] });
    r.deps.catalogue.createEntry = async () => {
      throw new Error("Database not initialized");
    };
    await importFiles(r.deps, ["/in/a.csv"]);
    expect(r.log).toEqual(["busy: true", "error: Failed to import file", "busy: false"]);
  });
});
