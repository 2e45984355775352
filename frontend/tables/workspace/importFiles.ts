// Turning chosen, dropped or OS-opened files into catalogue entries,
// converting non-UTF-8 CSV text and offering JSON Lines for big JSON files.
import type { ConversionResult, EncodingInfo, FileMetadata } from "../../host/tables";
import type { TableType } from "../../store/types";
import { excelEntryName } from "../excel/sheets";

// Tab-separated files (.tsv, .tab) are read as CSV with a tab separator; the engine picks it by the extension.
export const IMPORT_EXTENSIONS = ["csv", "tsv", "tab", "xls", "xlsx", "parquet", "json", "jsonl"] as const;
export const JSONL_OFFER_ROWS = 100_000;

const KIND_BY_EXTENSION: Record<string, TableType> = {
  csv: "local_csv",
  tsv: "local_csv",
  tab: "local_csv",
  xls: "local_excel",
  xlsx: "local_excel",
  parquet: "local_parquet",
  json: "local_json",
  jsonl: "local_jsonl",
};

export interface Notifier {
  success(message: string, options?: { description?: string }): void;
  error(message: string, options?: { description?: string }): void;
  info(message: string): void;
}

/** A big JSON file just catalogued, and where its JSON Lines copy would go. */
export interface JsonlOffer {
  tableId: string;
  name: string;
  path: string;
  rows: number;
  folder: string;
}

export interface ImportDeps {
  host: {
    checkFileEncoding(filePath: string): Promise<EncodingInfo>;
    convertFileToUtf8(args: { inputPath: string; outputDir: string }): Promise<ConversionResult>;
    getFileMetadata(filePath: string): Promise<FileMetadata>;
    convertJsonToJsonl(args: { inputPath: string; outputPath: string }): Promise<unknown>;
  };
  /** The file dialog; null or empty when the user cancelled. */
  pickFiles(): Promise<string[] | null>;
  /**
   * Shows the JSON Lines offer inside the app. The import does not wait for
   * the answer: the JSON file is catalogued at once, and a yes converts it later.
   */
  offerJsonl(offer: JsonlOffer): void;
  /** The "converted" folder inside the application data folder, created when missing. */
  convertedFolder(): Promise<string>;
  catalogue: {
    /** The entry that already holds this file, if any. */
    findByPath(path: string): Promise<string | null>;
    createEntry(name: string, kind: TableType, options: { columnNames?: string[]; numRows?: number }): Promise<string>;
    createFile(tableId: string, filepath: string, filesize: number, modifiedAt: number | null): Promise<unknown>;
    /** Points an entry at its converted copy; id, name and counts stay. */
    changeFile(tableId: string, kind: TableType, filepath: string): Promise<void>;
  };
  notify: Notifier;
  setBusy(busy: boolean): void;
  /** The workbook whose first sheet is being read (its progress and Stop show meanwhile), or null. */
  readingWorkbook?(path: string | null): void;
  reloadTables(): Promise<void>;
  navigate(path: string): void;
  now?: () => number;
}

export function fileName(path: string): string {
  return path.split("/").filter(Boolean).at(-1) ?? path;
}

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

const grouped = (n: number) => n.toLocaleString("en-US");

export function jsonlOfferText(rows: number): string {
  return `This JSON file has ${grouped(rows)} rows. Converting to JSONL format will significantly improve performance.\nWould you like to convert it to JSONL?`;
}

/** Where the JSON Lines copy goes, said with the offer so the user knows before saying yes. */
export function jsonlCopyText(offer: Pick<JsonlOffer, "name" | "folder">): string {
  return `${offer.name} stays as it is; the JSONL copy is saved in ${offer.folder}.`;
}

/** Imports the given paths, or those chosen in the file dialog; answers the ids of the new entries. */
export async function importFiles(deps: ImportDeps, given?: string[]): Promise<string[]> {
  const paths = given ?? (await deps.pickFiles()) ?? [];
  if (paths.length === 0) return [];
  const imported: string[] = [];
  const offers: JsonlOffer[] = [];
  let firstId: string | null = null;
  deps.setBusy(true);
  try {
    for (const [index, path] of paths.entries()) {
      const name = fileName(path);
      const extension = extensionOf(name);
      const kind = KIND_BY_EXTENSION[extension];
      if (!kind) {
        deps.notify.error(`Unsupported file type: ${name}`);
        continue;
      }
      // The same file again selects the entry it already has.
      const existing = await deps.catalogue.findByPath(path);
      if (existing) {
        if (index === 0) firstId = existing;
        continue;
      }
      let finalPath = path;

      if (kind === "local_csv") {
        try {
          const encoding = await deps.host.checkFileEncoding(path);
          if (!encoding.is_utf8) {
            const outputDir = await deps.convertedFolder();
            finalPath = (await deps.host.convertFileToUtf8({ inputPath: path, outputDir })).converted_path;
          }
        } catch (error) {
          console.error("Encoding check/conversion failed:", error);
        }
      }

      let metadata: FileMetadata = { filesize: 0, column_names: [], num_rows: 0, modified_at: 0 };
      try {
        if (kind === "local_excel") deps.readingWorkbook?.(finalPath);
        metadata = await deps.host.getFileMetadata(finalPath);
      } catch (error) {
        console.error("Could not get file metadata:", error);
        // A workbook that cannot be read would be an entry that never opens: say why instead.
        if (kind === "local_excel") {
          deps.notify.error(`Failed to import ${name}`, { description: error instanceof Error ? error.message : String(error) });
          continue;
        }
      } finally {
        if (kind === "local_excel") deps.readingWorkbook?.(null);
      }

      // A workbook's entry is its first sheet, named after it; the others are opened from the table's details.
      const entryName = kind === "local_excel" && metadata.sheet ? excelEntryName(name, metadata.sheet) : name;
      const id = await deps.catalogue.createEntry(entryName, kind, {
        columnNames: metadata.column_names.length > 0 ? metadata.column_names : undefined,
        numRows: metadata.num_rows > 0 ? metadata.num_rows : undefined,
      });
      await deps.catalogue.createFile(id, finalPath, metadata.filesize, metadata.modified_at > 0 ? metadata.modified_at : null);
      deps.notify.success(`Imported: ${name}`);
      imported.push(id);
      if (index === 0) firstId = id;
      if (kind === "local_json" && metadata.num_rows > JSONL_OFFER_ROWS) {
        // Without the folder there is nowhere to say the copy goes: no offer, the JSON file works as it is.
        const folder = await deps.convertedFolder().catch((error: unknown) => void console.error("No folder for converted files:", error));
        if (folder) offers.push({ tableId: id, name, path: finalPath, rows: metadata.num_rows, folder });
      }
    }
    await deps.reloadTables();
    if (firstId) deps.navigate(`/tables/${firstId}`);
    for (const offer of offers) deps.offerJsonl(offer);
  } catch (error) {
    console.error("Failed to import file:", error);
    deps.notify.error("Failed to import file");
  } finally {
    deps.setBusy(false);
  }
  return imported;
}

export type ConvertJsonDeps = Pick<ImportDeps, "host" | "catalogue" | "notify" | "reloadTables" | "now">;

/** The yes to a JSON Lines offer: converts into the offered folder and points the entry at the copy. */
export async function convertImportedJson(deps: ConvertJsonDeps, offer: JsonlOffer): Promise<boolean> {
  const now = deps.now ?? Date.now;
  deps.notify.info("Converting to JSONL...");
  try {
    const outputPath = `${offer.folder}/${offer.name.replace(/\.json$/i, "")}_${now()}.jsonl`;
    await deps.host.convertJsonToJsonl({ inputPath: offer.path, outputPath });
    await deps.catalogue.changeFile(offer.tableId, "local_jsonl", outputPath);
    await deps.reloadTables();
    deps.notify.success("Converted to JSONL format", { description: outputPath });
    return true;
  } catch (error) {
    console.error("JSONL conversion failed:", error);
    deps.notify.error("Failed to convert to JSONL");
    return false;
  }
}
