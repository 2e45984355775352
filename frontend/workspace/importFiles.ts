// Turning chosen, dropped or OS-opened files into catalogue entries,
// converting non-UTF-8 CSV text and offering JSON Lines for big JSON files.
import type { ConversionResult, EncodingInfo, FileMetadata } from "../host/tables";
import type { TableType } from "../store/types";

export const IMPORT_EXTENSIONS = ["csv", "xls", "xlsx", "parquet", "json", "jsonl"] as const;
export const JSONL_OFFER_ROWS = 100_000;

const KIND_BY_EXTENSION: Record<string, TableType> = {
  csv: "local_csv",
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

export interface ImportDeps {
  host: {
    checkFileEncoding(filePath: string): Promise<EncodingInfo>;
    convertFileToUtf8(args: { inputPath: string; outputDir: string }): Promise<ConversionResult>;
    getFileMetadata(filePath: string): Promise<FileMetadata>;
    convertJsonToJsonl(args: { inputPath: string; outputPath: string }): Promise<unknown>;
  };
  /** The file dialog; null or empty when the user cancelled. */
  pickFiles(): Promise<string[] | null>;
  /** A yes/no question; true for yes. */
  ask(message: string): Promise<boolean>;
  /** The "converted" folder inside the application data folder, created when missing. */
  convertedFolder(): Promise<string>;
  catalogue: {
    createEntry(name: string, kind: TableType, options: { columnNames?: string[]; numRows?: number }): Promise<string>;
    createFile(tableId: string, filepath: string, filesize: number, modifiedAt: number | null): Promise<unknown>;
  };
  notify: Notifier;
  setBusy(busy: boolean): void;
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

/** Imports the given paths, or those chosen in the file dialog; answers the ids of the new entries. */
export async function importFiles(deps: ImportDeps, given?: string[]): Promise<string[]> {
  const paths = given ?? (await deps.pickFiles()) ?? [];
  if (paths.length === 0) return [];
  const now = deps.now ?? Date.now;
  const imported: string[] = [];
  let firstId: string | null = null;
  deps.setBusy(true);
  try {
    for (const [index, path] of paths.entries()) {
      const name = fileName(path);
      const extension = extensionOf(name);
      let kind = KIND_BY_EXTENSION[extension];
      if (!kind) {
        deps.notify.error(`Unsupported file type: ${name}`);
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
      if (kind !== "local_excel") {
        try {
          metadata = await deps.host.getFileMetadata(finalPath);
        } catch (error) {
          console.error("Could not get file metadata:", error);
        }
        if (kind === "local_json" && metadata.num_rows > JSONL_OFFER_ROWS && (await deps.ask(jsonlOfferText(metadata.num_rows)))) {
          deps.notify.info("Converting to JSONL...");
          try {
            const folder = await deps.convertedFolder();
            const outputPath = `${folder}/${name.replace(/\.json$/i, "")}_${now()}.jsonl`;
            await deps.host.convertJsonToJsonl({ inputPath: finalPath, outputPath });
            finalPath = outputPath;
            kind = "local_jsonl";
            deps.notify.success("Converted to JSONL format");
          } catch (error) {
            console.error("JSONL conversion failed:", error);
            deps.notify.error("Failed to convert to JSONL");
          }
        }
      }

      const id = await deps.catalogue.createEntry(name, kind, {
        columnNames: metadata.column_names.length > 0 ? metadata.column_names : undefined,
        numRows: metadata.num_rows > 0 ? metadata.num_rows : undefined,
      });
      await deps.catalogue.createFile(id, finalPath, metadata.filesize, metadata.modified_at > 0 ? metadata.modified_at : null);
      deps.notify.success(`Imported: ${name}`);
      imported.push(id);
      if (index === 0) firstId = id;
    }
    await deps.reloadTables();
    if (firstId) deps.navigate(`/tables/${firstId}`);
  } catch (error) {
    console.error("Failed to import file:", error);
    deps.notify.error("Failed to import file");
  } finally {
    deps.setBusy(false);
  }
  return imported;
}
