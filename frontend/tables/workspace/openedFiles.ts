// Files the operating system asks us to open (file association). A batch
// arriving while another is being imported waits its turn instead of being lost.

export interface OpenedFilesDeps {
  listen(handler: (paths: string[]) => void): () => void;
  getOpenedFiles(): Promise<string[]>;
  clearOpenedFiles(): Promise<unknown>;
  importPaths(paths: string[]): Promise<unknown>;
  currentPath(): string;
  navigate(path: string): void;
  delay(ms: number): Promise<void>;
}

export function startOpenedFiles(deps: OpenedFilesDeps): () => void {
  const waiting: string[][] = [];
  let busy = false;

  const drain = async () => {
    busy = true;
    try {
      while (waiting.length > 0) {
        const paths = waiting.shift()!;
        try {
          if (deps.currentPath() !== "/tables") deps.navigate("/tables");
          await deps.delay(100);
          await deps.importPaths(paths);
          await deps.clearOpenedFiles();
        } catch (error) {
          console.error("Error processing file association:", error);
        }
      }
    } finally {
      busy = false;
    }
  };

  const handle = (paths: string[]) => {
    waiting.push([...paths]);
    if (!busy) void drain();
  };

  const stop = deps.listen((paths) => {
    if (!Array.isArray(paths) || paths.length === 0) return;
    console.log("Files opened via file association:", paths);
    handle(paths);
  });

  deps
    .getOpenedFiles()
    .then((paths) => {
      if (!paths || paths.length === 0) return;
      console.log("Initial files from file association:", paths);
      handle(paths);
    })
    .catch((error) => console.error("Error checking initial opened files:", error));

  return stop;
}
