// The import flow bound to the app: the host, the dialogs, the catalogue,
// the notifications and the busy flag; and the triggers that start it.
import { toast } from "sonner";
import { openDialog } from "../../host/dialogs";
import { listen } from "../../host/events";
import { fs } from "../../host/fs";
import { paths } from "../../host/paths";
import { tables } from "../../host/tables";
import { setImportHandler } from "../../store/imports";
import { registerStartupService } from "../../store/startupServices";
import { useDataStore } from "../../store/useDataStore";
import { useDBStore } from "../../store/useDBStore";
import { useDragStore } from "../../store/useDragStore";
import { useUploadStore } from "../../store/useUploadStore";
import { DROP_EVENT, startDropImport, type DropEvent } from "./dropImport";
import { convertImportedJson, IMPORT_EXTENSIONS, importFiles, type ImportDeps } from "./importFiles";
import { showJsonlOffer } from "./jsonlOffer";
import { currentPath, delay, navigateTo } from "./navigation";
import { startOpenedFiles } from "./openedFiles";

/** The "converted" folder of the application data folder; creating it may fail quietly. */
export async function convertedFolder(): Promise<string> {
  const folder = await paths.join(await paths.resolveDirectory("appData"), "converted");
  await fs.mkdir(folder, { recursive: true }).catch(() => {});
  return folder;
}

async function ensureDatabase(): Promise<void> {
  if (!useDBStore.getState().isInitialized) await useDBStore.getState().init();
}

export const appImportDeps: ImportDeps = {
  host: tables,
  async pickFiles() {
    const chosen = await openDialog({
      multiple: true,
      title: "Import Data Files",
      filters: [{ name: "Data Files", extensions: [...IMPORT_EXTENSIONS] }],
    });
    return chosen ?? null;
  },
  offerJsonl: (offer) => showJsonlOffer(offer, () => void convertImportedJson(appImportDeps, offer)),
  convertedFolder,
  catalogue: {
    async findByPath(path) {
      await ensureDatabase();
      const entries = await useDBStore.getState().logicalTables.findAllUnified();
      return entries.find((t) => t.filepath === path)?.id ?? null;
    },
    async createEntry(name, kind, options) {
      await ensureDatabase();
      return useDBStore.getState().logicalTables.create(name, kind, options);
    },
    createFile: (tableId, filepath, filesize, modifiedAt) => useDBStore.getState().tableFiles.create(tableId, filepath, filesize, modifiedAt),
    changeFile: (tableId, kind, filepath) => useDBStore.getState().logicalTables.changeFile(tableId, kind, filepath),
  },
  notify: {
    success: (message, options) => void toast.success(message, options),
    error: (message, options) => void toast.error(message, options),
    info: (message) => void toast.info(message),
  },
  setBusy: (busy) => useUploadStore.getState().setUploading(busy),
  readingWorkbook: (path) => useUploadStore.getState().setReadingWorkbook(path),
  reloadTables: () => useDataStore.getState().loadUnifiedTables(),
  navigate: navigateTo,
};

export function importPaths(given?: string[]): Promise<string[]> {
  return importFiles(appImportDeps, given);
}

/** Installs the import behind the Open buttons and Ctrl+O, and starts the OS and drop triggers at start-up. */
export function installImports(): void {
  setImportHandler(async (given) => {
    await importPaths(given);
  });
  registerStartupService("opened files", () =>
    startOpenedFiles({
      listen: (handler) => listen<string[]>("file-opened", handler),
      getOpenedFiles: tables.getOpenedFiles,
      clearOpenedFiles: tables.clearOpenedFiles,
      importPaths,
      currentPath,
      navigate: navigateTo,
      delay,
    }),
  );
  registerStartupService("file drops", () =>
    startDropImport({
      listen: (handler) => listen<DropEvent>(DROP_EVENT, handler),
      currentPath,
      setDraggingOver: (over) => useDragStore.getState().setDraggingOver(over),
      importPaths,
      navigate: navigateTo,
      notifyError: (message, description) => void toast.error(message, { description }),
      delay,
    }),
  );
}
