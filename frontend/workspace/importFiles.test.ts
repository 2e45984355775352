import { describe, expect, it } from "vitest";
import type { FileMetadata } from "../host/tables";
import { importFiles, jsonlOfferText, type ImportDeps } from "./importFiles";

interface Scenario {
  paths: string[];
  nonUtf8?: string[];
  metadata?: Record<string, Partial<FileMetadata> | Error>;
  answer?: boolean;
  jsonlFails?: boolean;
}

function run(s: Scenario) {
  const log: string[] = [];
  const entries: { id: string; name: string; kind: string; columnNames?: string[]; numRows?: number }[] = [];
  const files: { tableId: string; path: string; size: number; modifiedAt: number | null }[] = [];
  const asked: string[] = [];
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
    ask: async (message) => {
      asked.push(message);
      return s.answer ?? false;
    },
    convertedFolder: async () => "/data/converted",
    catalogue: {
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
    reloadTables: async () => {
      log.push("reload");
    },
    navigate: (p) => log.push(`navigate: ${p}`),
    now: () => 1700000000000,
  };
  return { deps, log, entries, files, asked, metadataCalls, busy: () => busy };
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
      name: "a JSON file over 100,000 rows, conversion declined: catalogued as JSON",
      scenario: { paths: ["/in/big.json"], metadata: { "/in/big.json": { num_rows: 150000 } }, answer: false },
      entries: [{ name: "big.json", kind: "local_json", numRows: 150000 }],
      files: [{ path: "/in/big.json" }],
      log: ["busy: true", "success: Imported: big.json", "reload", "navigate: /tables/table-1", "busy: false"],
    },
    {
      name: "a JSON file over 100,000 rows, conversion accepted: catalogued as the JSON Lines copy",
      scenario: { paths: ["/in/big.json"], metadata: { "/in/big.json": { num_rows: 150000 } }, answer: true },
      entries: [{ name: "big.json", kind: "local_jsonl", numRows: 150000 }],
      files: [{ path: "/data/converted/big_1700000000000.jsonl" }],
      log: [
        "busy: true",
        "info: Converting to JSONL...",
        "success: Converted to JSONL format",
        "success: Imported: big.json",
        "reload",
        "navigate: /tables/table-1",
        "busy: false",
      ],
    },
    {
      name: "a failed JSON Lines conversion keeps the JSON file",
      scenario: { paths: ["/in/big.json"], metadata: { "/in/big.json": { num_rows: 150000 } }, answer: true, jsonlFails: true },
      entries: [{ name: "big.json", kind: "local_json" }],
      files: [{ path: "/in/big.json" }],
      log: [
        "busy: true",
        "info: Converting to JSONL...",
        "error: Failed to convert to JSONL",
        "success: Imported: big.json",
        "reload",
        "navigate: /tables/table-1",
        "busy: false",
      ],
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

  it("asks with the row count digit-grouped, only for JSON above 100,000 rows", async () => {
    const r = run({ paths: ["/in/a.json", "/in/b.json", "/in/c.jsonl"], metadata: { "/in/a.json": { num_rows: 100000 }, "/in/b.json": { num_rows: 100001 }, "/in/c.jsonl": { num_rows: 900000 } } });
    await importFiles(r.deps, ["/in/a.json", "/in/b.json", "/in/c.jsonl"]);
    expect(r.asked).toEqual([jsonlOfferText(100001)]);
    expect(r.asked[0]).toBe(
      "This JSON file has 100,001 rows. Converting to JSONL format will significantly improve performance.\nWould you like to convert it to JSONL?",
    );
  });

  it("reads no metadata of an Excel file and catalogues it", async () => {
    const r = run({ paths: ["/in/sheet.XLSX"] });
    await importFiles(r.deps, ["/in/sheet.XLSX"]);
    expect(r.metadataCalls).toEqual([]);
    expect(r.entries).toEqual([expect.objectContaining({ name: "sheet.XLSX", kind: "local_excel" })]);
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
