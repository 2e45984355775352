// Files dragged from the desktop onto the window. The host reports the drag
// as "over", "drop" and "leave" with the pointer position and the paths.

export const DROP_EVENT = "drag-drop";

export interface DropEvent {
  type: "over" | "drop" | "leave" | string;
  position?: { x: number; y: number };
  paths?: string[];
}

export const DROP_EXTENSIONS = ["csv", "tsv", "tab", "json", "jsonl", "parquet", "xls", "xlsx"];
export const SUPPORTED_FORMATS = "Supported formats: CSV, JSON, JSONL, Parquet";

export interface DropDeps {
  listen(handler: (event: DropEvent) => void): () => void;
  currentPath(): string;
  setDraggingOver(over: boolean): void;
  importPaths(paths: string[]): Promise<unknown>;
  navigate(path: string): void;
  notifyError(message: string, description: string): void;
  delay(ms: number): Promise<void>;
}

const baseName = (path: string) => path.split("/").filter(Boolean).at(-1) ?? path;
const extension = (name: string) => (name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "");

export function splitDropped(paths: readonly string[]): { accepted: string[]; rejected: string[] } {
  const accepted: string[] = [];
  const rejected: string[] = [];
  for (const path of paths) {
    if (DROP_EXTENSIONS.includes(extension(baseName(path)))) accepted.push(path);
    else rejected.push(baseName(path));
  }
  return { accepted, rejected };
}

export function startDropImport(deps: DropDeps): () => void {
  let processing = false;

  const onDrop = async (paths: string[]) => {
    if (processing) {
      console.log("Already processing files, ignoring duplicate drop event");
      return;
    }
    processing = true;
    try {
      const { accepted, rejected } = splitDropped(paths);
      if (rejected.length === 1) deps.notifyError(`Unsupported file type: ${rejected[0]}`, SUPPORTED_FORMATS);
      else if (rejected.length > 1) deps.notifyError(`${rejected.length} unsupported files ignored`, SUPPORTED_FORMATS);
      if (accepted.length === 0) {
        console.log("No valid data files to import");
        return;
      }
      deps.navigate("/tables");
      await deps.delay(100);
      await deps.importPaths(accepted);
    } catch (error) {
      console.error("Failed to import dropped files:", error);
      deps.notifyError("Failed to import files", "An error occurred while processing the dropped files");
    } finally {
      void deps.delay(500).then(() => {
        processing = false;
      });
    }
  };

  return deps.listen((event) => {
    if (deps.currentPath() === "/login") return;
    if (event.type === "over") {
      deps.setDraggingOver(true);
      return;
    }
    deps.setDraggingOver(false);
    if (event.type === "drop") void onDrop(event.paths ?? []);
  });
}
